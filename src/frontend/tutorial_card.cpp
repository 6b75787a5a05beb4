/*
 * Pages through a set of picture cards by one index. Next and Back move it and hand over to
 * SetImage, which puts the picture and its text on the card. ShowPicture works the other way
 * round, finding the index from a picture, and PictureFor turns a store key into such a picture.
 */
#include "frontend/tutorial_card.h"

#include <algorithm>

#include "engine/ui.h"
#include "frontend/sound_base.h"
#include "profile/store_keys.h"

namespace bloom {

Tutorial::Tutorial() {
    Bind("Next", [this] { Next(); });
    Bind("Back", [this] { Back(); });
}

void Tutorial::Next() {
    SoundBase::Play(world(), "click");
    if (sprites.empty()) return;
    // With three pages, Next at i = 2 stays on 2. The empty check above must come first: with no
    // pages the upper bound would be -1, below the lower one.
    i = std::clamp(i + 1, 0, static_cast<int>(sprites.size()) - 1);
    SetImage();
}

void Tutorial::Back() {
    SoundBase::Play(world(), "click");
    if (sprites.empty()) return;
    i = std::clamp(i - 1, 0, static_cast<int>(sprites.size()) - 1);
    SetImage();
}

void Tutorial::SetImage() {
    if (i < 0 || i >= static_cast<int>(sprites.size())) return;
    const auto page = static_cast<std::size_t>(i);
    if (image) image->sprite = sprites[page];
    if (caption) caption->text = page < captions.size() ? captions[page] : std::string();
}

const std::string& Tutorial::PictureFor(std::string_view key) const {
    // Static, because the method returns a reference that has to outlive the call.
    static const std::string kNone;
    if (key == keys::kTutorialIceblock) return tutorial_iceblock;
    if (key == keys::kTutorialIngredients) return tutorial_ingrediants;
    if (key == keys::kTutorialPumpkins) return tutorial_pumpkins;
    if (key == keys::kTutorialSpikes) return tutorial_spikes;
    return kNone;
}

void Tutorial::ShowPicture(const std::string& picture) {
    const auto page = std::find(sprites.begin(), sprites.end(), picture);
    if (page != sprites.end()) {
        i = static_cast<int>(page - sprites.begin());
        SetImage();
        return;
    }
    // A picture outside the pages leaves `i` alone, so a later Next or Back moves on from the last
    // page.
    if (image) image->sprite = picture;
    if (caption) caption->text = std::string();
}

}  // namespace bloom
