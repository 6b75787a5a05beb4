#pragma once
// The pieces the game's screens are made of: canvases, framed popups with a ribbon title,
// body texts, green buttons, sprites and rectangles.

#include <string>

#include "engine/engine.h"
#include "rules/ui_parts.h"

namespace bloom {

inline constexpr engine::Color kInk{0.42f, 0.24f, 0.1f, 1};         // body text on the card
inline constexpr engine::Color kButtonRim{0.1f, 0.35f, 0.12f, 1};   // labels on green buttons
inline constexpr engine::Color kRibbonRim{0.45f, 0.08f, 0.08f, 1};  // titles on the ribbon

engine::SpriteRenderer& AddSprite(engine::GameObject& obj, const std::string& sprite, int order);
engine::GameObject& MakeCanvas(engine::World& w, const char* name, engine::GameObject* parent,
                               int order);
/// A label; an outline of `rim` unless rim is clear.
engine::Text& AddLabel(engine::GameObject& obj, int size, const char* text, engine::Color rim);
/// Body text on a card: wraps inside its width.
engine::GameObject& MakeBody(engine::World& w, engine::GameObject& parent, const char* name,
                             const char* text, engine::Vec2 size, engine::Vec2 at,
                             int fontSize = 46);
/// A green button sending `operation` to `target`.
engine::GameObject& MakeButton(engine::World& w, engine::GameObject& parent, const char* name,
                               engine::GameObject& target, const char* operation, engine::Vec2 at,
                               const char* label);
/// A popup: an inactive layer that dims the screen, with its card "Image" in the middle and
/// a ribbon "Banner" across the card's top edge holding the title.
engine::GameObject& MakePopup(engine::World& w, engine::GameObject& canvas, const char* name,
                              float height, const char* title);
/// A round close button at the top right corner of a popup's card.
void AddCloseButton(engine::World& w, engine::GameObject& popup);
/// The card "Image" of a popup.
engine::GameObject& CardOf(engine::GameObject& popup);
/// A title written by a label rule ("Level" shows the chosen level) in place of a fixed one.
void TitleFromCounter(engine::GameObject& popup, const char* counter);

}  // namespace bloom
