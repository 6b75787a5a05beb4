#pragma once
// A running service on a database of its own, and clients for it.

#include <gtest/gtest.h>

#include <memory>

#include "support/service_process.h"

namespace bloom::test {

class ServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = std::make_unique<TestDatabase>();
        service_ = std::make_unique<ServiceProcess>(db_->url(),
                                                    std::vector<std::string>{"--levels", "60"});
        ASSERT_TRUE(service_->Start()) << "bloomchain-server did not come up";
    }
    void TearDown() override { service_.reset(); }

    ServiceClient Client() const { return ServiceClient(service_->port()); }
    /// A client signed up as name.
    ServiceClient Player(const std::string& name) {
        ServiceClient c = Client();
        EXPECT_EQ(c.SignUp(name).status, 201) << name;
        return c;
    }

    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<ServiceProcess> service_;
};

}  // namespace bloom::test
