/*
 * Switches the parts of a goal icon on and off between counting, done and dialog looks. Awake
 * finds the parts, SetBack picks the look and stores it, and each enabling runs Reset, which reads
 * the stored choice. Parts that were not found are skipped.
 */
#include "rules/target_gui.h"

#include "engine/ui.h"

namespace bloom {

namespace {
void Show(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}
}  // namespace

void TargetGUI::Awake() {
    // The template names its parts; wiring by name keeps copies made at run time whole.
    auto child = [this](const char* name) -> engine::GameObject* {
        engine::Transform* t = transform().Find(name);
        return t ? &t->gameObject() : nullptr;
    };
    if (!image) {
        if (engine::GameObject* o = child("Image")) image = o->GetComponent<engine::Image>();
    }
    // References that are already set win over the lookup by name.
    if (!text) text = child("CountIngr");
    if (!textForMenu) textForMenu = child("CountIngrForMenu");
    if (!check) check = child("Check");
    if (!bigBack) bigBack = child("BigBack");
    if (!small) small = child("Small");
    if (!inGameBoard) inGameBoard = child("InGameBoard");
}

void TargetGUI::OnEnable() {
    Reset();
}

void TargetGUI::SetSprite(const std::string& sprite) {
    if (image) image->sprite = sprite;
}

void TargetGUI::Reset() {
    Show(text, !forDialog_);
    Show(check, false);
    Show(inGameBoard, !forDialog_);
}

// Lasts until the next Reset, so switching the object off and on again brings the count back.
void TargetGUI::Done() {
    Show(text, false);
    Show(check, true);
}

void TargetGUI::SetBack(bool forDialog) {
    forDialog_ = forDialog;
    Show(bigBack, forDialog);
    Show(small, false);
    Show(text, !forDialog);
    Show(textForMenu, forDialog);
    Show(inGameBoard, !forDialog);
}

}  // namespace bloom
