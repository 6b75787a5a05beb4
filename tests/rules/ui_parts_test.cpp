// The shrink-to-fit behaviour reckons its scale again only when something its rectangle
// comes from has changed; every such change must still reach it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"
#include "rules/ui_parts.h"

namespace bloom {
namespace {

using engine::GameObject;
using engine::RectTransform;

// A canvas 1000 wide, a panel across it 400 short of its edges, a box over the panel and a
// picture 400 wide in the box that shrinks to the box.
struct FitScene {
    engine::World world;
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    GameObject* box = nullptr;
    GameObject* picture = nullptr;

    FitScene() {
        world.SetScreenSize(1000, 800);
        canvas = &world.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        panel = &world.CreateObject("Panel", canvas);
        auto& panelRect = AddRect(*panel, {-400, 300});
        panelRect.anchorMin.x = 0;
        panelRect.anchorMax.x = 1;
        box = &world.CreateObject("Box", panel);
        auto& boxRect = AddRect(*box, {0, 0});
        boxRect.anchorMin = {0, 0};
        boxRect.anchorMax = {1, 1};
        picture = &world.CreateObject("Picture", box);
        AddRect(*picture, {400, 100});
        picture->AddComponent<FitInParent>();
        world.Step();
    }
    float Scale() {
        world.Step();
        return picture->transform().localScale.x;
    }
};

TEST(FitInParent, FollowsEveryChangeUpTheWay) {
    struct Case {
        const char* what;
        std::function<void(FitScene&)> change;
        float scale;
    };
    const Case cases[] = {
        {"nothing changed", [](FitScene&) {}, 1.0f},
        {"the box narrowed",
         [](FitScene& s) { s.box->GetComponent<RectTransform>()->sizeDelta.x = -400; }, 0.5f},
        {"the panel narrowed",
         [](FitScene& s) { s.panel->GetComponent<RectTransform>()->sizeDelta.x = -800; }, 0.5f},
        {"the picture grew",
         [](FitScene& s) { s.picture->GetComponent<RectTransform>()->sizeDelta.x = 1200; }, 0.5f},
        {"the screen narrowed", [](FitScene& s) { s.world.SetScreenSize(600, 800); }, 0.5f},
        {"the panel moved off its anchors",
         [](FitScene& s) {
             auto* r = s.panel->GetComponent<RectTransform>();
             r->anchorMax.x = 0.5f;
             r->sizeDelta.x = -300;
         },
         0.5f},
        {"the panel became a canvas of its own 200 wide",
         [](FitScene& s) {
             auto& scaler = s.panel->AddComponent<engine::CanvasScaler>();
             scaler.uiScaleMode = engine::CanvasScaler::ScaleMode::ConstantPixelSize;
             scaler.constantScaleFactor = 5;
             s.panel->AddComponent<engine::Canvas>();
         },
         0.5f},
    };
    for (const Case& c : cases) {
        FitScene scene;
        ASSERT_FLOAT_EQ(scene.Scale(), 1.0f);
        c.change(scene);
        EXPECT_FLOAT_EQ(scene.Scale(), c.scale) << c.what;
    }
}

TEST(FitInParent, ABoxThatLosesItsRectangleCoversItsParent) {
    FitScene scene;
    scene.panel->GetComponent<RectTransform>()->sizeDelta.x = -800;
    EXPECT_FLOAT_EQ(scene.Scale(), 0.5f);
    // Without its own rectangle the box covers the panel: the picture no longer has a
    // parent rectangle to fit and keeps the scale it has.
    scene.world.Destroy(scene.box->GetComponent<RectTransform>());
    scene.world.Step();
    scene.picture->transform().localScale = {1, 1, 1};
    EXPECT_FLOAT_EQ(scene.Scale(), 1.0f);
    // A new rectangle 100 wide: the picture shrinks to it.
    auto& again = scene.box->AddComponent<RectTransform>();
    again.sizeDelta = {100, 100};
    EXPECT_FLOAT_EQ(scene.Scale(), 0.25f);
}

TEST(FitInParent, ScaleSetElsewhereIsPutBack) {
    FitScene scene;
    scene.box->GetComponent<RectTransform>()->sizeDelta.x = -400;
    EXPECT_FLOAT_EQ(scene.Scale(), 0.5f);
    scene.picture->transform().localScale = {3, 3, 1};
    EXPECT_FLOAT_EQ(scene.Scale(), 0.5f);
}

TEST(RectInputs, TellsOfAChangeOnlyWhenThereIsOne) {
    FitScene scene;
    RectInputs inputs;
    EXPECT_TRUE(inputs.Changed(*scene.picture)) << "the first look";
    EXPECT_FALSE(inputs.Changed(*scene.picture));
    // Scales leave the rectangle's size as it is.
    scene.panel->transform().localScale = {2, 2, 1};
    EXPECT_FALSE(inputs.Changed(*scene.picture));
    scene.panel->transform().localPosition.x = 1;
    EXPECT_TRUE(inputs.Changed(*scene.picture)) << "an offset";
    EXPECT_FALSE(inputs.Changed(*scene.picture));
    scene.panel->AddComponent<engine::Image>();
    EXPECT_TRUE(inputs.Changed(*scene.picture)) << "a part added on the way";
    EXPECT_FALSE(inputs.Changed(*scene.picture));
    scene.canvas->GetComponent<engine::Canvas>()->SetEnabled(false);
    EXPECT_TRUE(inputs.Changed(*scene.picture)) << "the canvas switched off";
    EXPECT_FALSE(inputs.Changed(*scene.picture));
    GameObject& other = scene.world.CreateObject("Other", scene.canvas);
    AddRect(other, {600, 300});
    scene.box->transform().SetParent(&other);
    EXPECT_TRUE(inputs.Changed(*scene.picture)) << "a new parent on the way";
}

}  // namespace
}  // namespace bloom
