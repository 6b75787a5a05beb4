#pragma once
// The picture card "Tutorial": a page for each board element a level brings in (shown the
// first time a player meets it) and one on the chain itself, paged with Next and Back.

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"

namespace bloom {

class Tutorial : public engine::Component {
  public:
    Tutorial();

    /// The pages' pictures, in paging order.
    std::vector<std::string> sprites;
    /// What each page says, by the same index as `sprites`.
    std::vector<std::string> captions;
    /// Where the page's picture and text show.
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> caption;
    /// The picture of each board element, by the store key that records it was shown.
    std::string tutorial_iceblock, tutorial_ingrediants, tutorial_pumpkins, tutorial_spikes;
    /// The page shown.
    int i = 0;

    /// One page on or back, never past the first or the last.
    void Next();
    void Back();
    /// Shows page `i`.
    void SetImage();
    /// The picture kept for the store key `key` ("tutorial_spikes"); empty for another key.
    const std::string& PictureFor(std::string_view key) const;
    /// Shows `picture`; when it is one of the pages, that page with its text.
    void ShowPicture(const std::string& picture);
};

}  // namespace bloom
