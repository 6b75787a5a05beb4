/*
 * Lights board cells along rows and columns for the striped pieces held in extraItems. Selecting
 * or deselecting a piece wipes the old highlight, updates that list and relights from the current
 * piece's cell through LightItem. The row and column walks re-enter each other through
 * LightExtraItem when they meet a new striped piece, and crossedExtraItems ends the recursion by
 * admitting a piece only once per preview.
 */
#include "match/highlight_manager.h"

#include <algorithm>

#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"

namespace bloom {

thread_local std::vector<engine::Ref<Item>> HighlightManager::extraItems;
thread_local std::vector<engine::Ref<Item>> HighlightManager::crossedExtraItems;

namespace {

constexpr float kShade = 0.5f;

// Prunes dead references before searching, so a call can shorten the list.
bool Contains(std::vector<engine::Ref<Item>>& list, const Item* i) {
    std::erase_if(list, [](const engine::Ref<Item>& r) { return !r; });
    return std::any_of(list.begin(), list.end(),
                       [i](const engine::Ref<Item>& r) { return r == i; });
}

}  // namespace

void HighlightManager::SelectItem(Item& i) {
    ClearHighlight();
    if (i.IsExtraItem()) extraItems.emplace_back(&i);
    LightItem(i);
}

void HighlightManager::DeselectItem(Item& removed, Item& hovered) {
    ClearHighlight();
    if (removed.IsExtraItem()) {
        // Dropped before relighting, because the count picks the shape: going from two striped
        // pieces to one turns the cross into a single line.
        auto it = std::find(extraItems.begin(), extraItems.end(), &removed);
        if (it != extraItems.end()) extraItems.erase(it);
    }
    LightItem(hovered);
}

void HighlightManager::LightItem(Item& i) {
    // Dead references go first, so the count is right and front() is a live piece.
    std::erase_if(extraItems, [](const engine::Ref<Item>& r) { return !r; });
    if (!i.square || extraItems.empty()) return;
    if (extraItems.size() >= 2) {
        LightCross(*i.square);
    } else if (extraItems.front()->CurrentType == ItemsTypes::HORIZONTAL_STRIPPED) {
        LightRow(*i.square);
    } else if (extraItems.front()->CurrentType == ItemsTypes::VERTICAL_STRIPPED) {
        LightColumn(*i.square);
    }
}

void HighlightManager::LightRow(Square& s) {
    LevelManager* lm = LevelManager::THIS;
    if (!lm) return;
    for (Square* c : lm->GetRowSquare(s.row)) {
        if (!c) continue;
        c->HighLight(true, kShade);
        if (CheckCrossedItem(*c)) LightExtraItem(*c->item);
    }
}

void HighlightManager::LightColumn(Square& s) {
    LevelManager* lm = LevelManager::THIS;
    if (!lm) return;
    for (Square* c : lm->GetColumnSquare(s.col)) {
        if (!c) continue;
        c->HighLight(true, kShade);
        if (CheckCrossedItem(*c)) LightExtraItem(*c->item);
    }
}

void HighlightManager::LightCross(Square& s) {
    LightRow(s);
    LightColumn(s);
}

void HighlightManager::LightExtraItem(Item& i) {
    if (!i.square) return;
    if (i.CurrentType == ItemsTypes::VERTICAL_STRIPPED) LightColumn(*i.square);
    if (i.CurrentType == ItemsTypes::HORIZONTAL_STRIPPED) LightRow(*i.square);
}

bool HighlightManager::CheckCrossedItem(Square& s) {
    Item* i = s.item.get();
    if (!i || !i->IsExtraItem()) return false;
    // Striped pieces of the chain itself are refused too: their effect is shown through the
    // current cell instead.
    if (Contains(crossedExtraItems, i) || Contains(extraItems, i)) return false;
    crossedExtraItems.emplace_back(i);
    return true;
}

void HighlightManager::ClearHighlight(bool) {
    // Emptied with each wipe so the next preview can follow the same crossed pieces again;
    // extraItems is kept.
    crossedExtraItems.clear();
    LevelManager* lm = LevelManager::THIS;
    if (!lm) return;
    // Most cells are off already.
    lm->ForEachSquare([](Square* s) {
        if (s && s->MayShowHighlight()) s->HighLight(false, kShade);
    });
}

void HighlightManager::StopAndClearAll() {
    extraItems.clear();
    ClearHighlight();
}

void HighlightManager::LightSquare(Square& s) {
    s.HighLight(true, kShade);
}

}  // namespace bloom
