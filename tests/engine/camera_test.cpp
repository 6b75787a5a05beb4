// Which camera is the main one, asked again after each kind of change that moves the answer.
#include <gtest/gtest.h>

#include <optional>

#include "engine/engine.h"

using namespace engine;

namespace {

Camera& AddCamera(World& world, const char* name, const char* tag = "MainCamera") {
    GameObject& object = world.CreateObject(name);
    object.tag = tag;
    return object.AddComponent<Camera>();
}

TEST(CameraMain, FollowsEveryChangeToTheCameras) {
    World world;
    EXPECT_EQ(Camera::main(world), nullptr);
    Camera& first = AddCamera(world, "First");
    Camera& second = AddCamera(world, "Second");
    Camera& untagged = AddCamera(world, "Untagged", "Untagged");
    EXPECT_EQ(Camera::main(world), &first);  // the first made of those tagged

    first.SetEnabled(false);
    EXPECT_EQ(Camera::main(world), &second);
    first.SetEnabled(true);
    EXPECT_EQ(Camera::main(world), &first);

    first.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(world), &second);
    first.gameObject().SetActive(true);
    EXPECT_EQ(Camera::main(world), &first);

    first.gameObject().tag = "Untagged";
    untagged.gameObject().tag = "MainCamera";
    EXPECT_EQ(Camera::main(world), &second);
    second.gameObject().tag = "Untagged";
    EXPECT_EQ(Camera::main(world), &untagged);
    first.gameObject().tag = "MainCamera";
    EXPECT_EQ(Camera::main(world), &first);

    // A camera being destroyed is passed over at once, and its list entry goes at the end of
    // the frame; so does one whose object is destroyed.
    world.Destroy(&first);
    EXPECT_EQ(Camera::main(world), &untagged);
    world.Step();
    EXPECT_EQ(Camera::main(world), &untagged);
    world.Destroy(&untagged.gameObject());
    EXPECT_EQ(Camera::main(world), nullptr);
    world.Step();
    EXPECT_EQ(Camera::main(world), nullptr);
    second.gameObject().tag = "MainCamera";
    EXPECT_EQ(Camera::main(world), &second);
    Camera& later = AddCamera(world, "Later");
    second.SetEnabled(false);
    EXPECT_EQ(Camera::main(world), &later);
}

TEST(CameraMain, EachWorldHasItsOwn) {
    World a, b;
    Camera& inA = AddCamera(a, "A");
    EXPECT_EQ(Camera::main(a), &inA);
    EXPECT_EQ(Camera::main(b), nullptr);
    Camera& inB = AddCamera(b, "B");
    EXPECT_EQ(Camera::main(b), &inB);
    EXPECT_EQ(Camera::main(a), &inA);
    a.Clear();
    EXPECT_EQ(Camera::main(a), nullptr);
    EXPECT_EQ(Camera::main(b), &inB);
}

TEST(CameraMain, AWorldBuiltWhereAnotherWasSeesOnlyItsOwn) {
    std::optional<World> world;
    world.emplace();
    AddCamera(*world, "Old");
    ASSERT_NE(Camera::main(*world), nullptr);
    world.reset();
    world.emplace();  // the same storage, so the same address (a list kept from the old
                      // world would be read after it was freed)
    EXPECT_EQ(Camera::main(*world), nullptr);
    Camera& fresh = AddCamera(*world, "New");
    EXPECT_EQ(Camera::main(*world), &fresh);
}

}  // namespace
