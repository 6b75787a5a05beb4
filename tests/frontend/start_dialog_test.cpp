// The level-start dialog's goal strip: each goal icon shows the dialog's count label only,
// for every kind of goal (the in-level label and board stay hidden).
#include <gtest/gtest.h>

#include <string>

#include "engine/ui.h"
#include "rules/target_gui.h"
#include "session/session.h"

namespace bloom {
namespace {

bool Shown(const engine::Ref<engine::GameObject>& obj) {
    return obj && obj->activeInHierarchy();
}

TEST(StartDialog, EachGoalIconShowsOneCountLabel) {
    const char* files[] = {"plain", "rules_collect", "rules_items", "blocks_win", "cage", "bomb"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        Session session;
        session.Start();
        engine::GameObject& dialog = session.ChooseLevel(
            std::string(BLOOM_SOURCE_DIR "/tests/scenarios/levels/") + file + ".txt", 5);
        session.world().StepSeconds(1);
        engine::Transform* strip = dialog.transform().Find("Image/TargetIngr/TargetIngr");
        ASSERT_NE(strip, nullptr);
        ASSERT_FALSE(strip->gameObject().children().empty());
        for (const auto& icon : strip->gameObject().children()) {
            const auto* gui = icon->GetComponent<TargetGUI>();
            ASSERT_NE(gui, nullptr);
            EXPECT_TRUE(Shown(gui->textForMenu)) << icon->name;
            EXPECT_FALSE(Shown(gui->text)) << icon->name;
            EXPECT_FALSE(Shown(gui->inGameBoard)) << icon->name;
            EXPECT_TRUE(Shown(gui->bigBack)) << icon->name;
        }
    }
}

}  // namespace
}  // namespace bloom
