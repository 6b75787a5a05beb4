// Goals: which destroyed piece or block counts for which goal entry, the ingredients on the
// bottom row, and the goal icons of the in-level display and the dialogs.
#include <algorithm>

#include "engine/ui.h"
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"
#include "rules/counter.h"
#include "rules/progress_bar_script.h"
#include "rules/target_gui.h"

namespace bloom {

namespace {

// Distance between the centres of neighbouring icons, not the gap between them, so a strip of b
// icons is spacing * (b - 1) plus one icon width.
constexpr float kDialogSpacing = 200;
constexpr float kLevelSpacing = 180;
constexpr float kBombFlyerScale = 0.25f;
constexpr int kSortingLayerUI = 1;

void Show(const engine::Ref<engine::GameObject>& obj, bool on) {
    if (obj) obj->SetActive(on);
}

Counter_* CounterOf(const engine::Ref<engine::GameObject>& label) {
    return label ? label->GetComponent<Counter_>() : nullptr;
}

// Finds the label by its object name, so it has to run before CreateCollectableTarget renames
// "CountIngr" or "CountIngrForMenu".
Counter_* ChildCounter(engine::GameObject& icon, const char* child) {
    engine::Transform* t = icon.transform().Find(child);
    return t ? t->gameObject().GetComponent<Counter_>() : nullptr;
}

// A template built once to read what it shows, then dropped.
template <class Read>
void Probe(engine::World& w, const std::string& path, Read&& read) {
    // The object is destroyed as soon as `read` returns, so `read` must copy out what it needs and
    // keep no pointer into it. When nothing can be built `read` is not called, and the caller's
    // defaults stand.
    engine::GameObject* obj = w.Instantiate(path);
    if (!obj) return;
    obj->tag = "Untagged";  // a probe is no piece for tag searches
    read(*obj);
    w.Destroy(obj);
}

std::string SpriteOfTemplate(engine::World& w, const std::string& path) {
    std::string sprite;
    Probe(w, path, [&](engine::GameObject& obj) {
        if (auto* r = obj.GetComponentInChildren<engine::SpriteRenderer>(true)) sprite = r->sprite;
    });
    return sprite;
}

// The width of a rectangle that may not sit under a canvas yet (a fresh template).
float WidthOf(const engine::GameObject& obj) {
    const auto* rect = obj.GetComponent<engine::RectTransform>();
    if (!rect) return 0;
    // With both x anchors at the same place sizeDelta.x is the width itself and needs no parent:
    // anchors at 0.5 and a sizeDelta of 120 give 120. Stretched anchors depend on the parent, so
    // there size() has to work it out.
    return rect->anchorMin.x == rect->anchorMax.x ? rect->sizeDelta.x : rect->size().x;
}

}  // namespace

// --- queries -----------------------------------------------------------------------------

std::vector<Item*> LevelManager::GetIngredients(int i) const {
    // A negative i takes the ingredients of every kind; otherwise only those whose COLOR is
    // kIngredientColorBase + i, the same rule by which CheckCollectedTarget matches a piece to
    // goal entry i.
    std::vector<Item*> out;
    for (Item* item : GetItems()) {
        if (item->CurrentType != ItemsTypes::INGREDIENT) continue;
        if (i >= 0 && item->COLOR != kIngredientColorBase + i) continue;
        out.push_back(item);
    }
    return out;
}

// Sums what is still to be collected. StartAnimateIngredient lowers an entry when its flight
// starts, so this can reach 0 while the last flyers are still in the air; ingredientFly tells
// whether some are.
int LevelManager::GetRestIngredients() const {
    int rest = 0;
    for (const CollectedIngredients& entry : ingrTarget) rest += entry.count;
    return rest;
}

// For a COLLECT goal this is the length of the goal list, for an ITEMS goal the number of slots,
// with the None slots counted too. Other goals give 0.
int LevelManager::GetActualIngredients() const {
    if (target == Target::COLLECT) return static_cast<int>(ingrTarget.size());
    if (target == Target::ITEMS) return static_cast<int>(collectItems.size());
    return 0;
}

// Only queues the ingredients that reached the bottom row in destroyAnyway; nothing is destroyed
// or counted here.
void LevelManager::CheckIngredient() {
    for (Square* s : GetBottomRow()) {
        if (s->item && s->item->CurrentType == ItemsTypes::INGREDIENT)
            destroyAnyway.emplace_back(s->item.get());
    }
}

// --- counting ------------------------------------------------------------------------------

void LevelManager::CheckCollectedTarget(engine::GameObject& obj) {
    engine::World& w = world();
    // The flyer is a separate object with a copy of the sprite, so the collected piece can go away
    // while the flight runs. The counting is done by the flight: i is the goal entry it lowers
    // and, for COLLECT and ITEMS goals, the "Ingr" icon it heads for.
    auto fly = [&](const std::string& sprite, int i, float scale) {
        engine::GameObject& flyer = w.CreateObject("IngredientFlyer");
        flyer.transform().SetPosition(obj.transform().position());
        flyer.transform().localScale = {scale, scale, scale};
        auto& r = flyer.AddComponent<engine::SpriteRenderer>();
        r.sprite = sprite;
        r.sortingLayer = kSortingLayerUI;
        r.sortingOrder = 1;
        StartCoroutine(StartAnimateIngredient(&flyer, i), "StartAnimateIngredient");
    };

    Item* piece = obj.GetComponent<Item>();
    if (piece) {
        // The list may be shorter than NumIngredients, and only six colour slots exist.
        const int entries = std::min<int>(NumIngredients, static_cast<int>(ingrTarget.size()));
        // There is no break after a match: a piece starts one flight for each open entry that it
        // fits.
        for (int i = 0; i < entries; ++i) {
            // An entry that has come down to 0 starts no more flights, so pieces beyond the goal
            // are not sent to its icon.
            if (ingrTarget[static_cast<size_t>(i)].count <= 0) continue;
            if (piece->CurrentType == ItemsTypes::INGREDIENT &&
                piece->COLOR == kIngredientColorBase + i) {
                // An ingredient's picture is read from its first child. If there is none the
                // sprite stays empty, but the flight still starts, because the goal is counted
                // there.
                std::string sprite;
                if (engine::Transform* first = obj.transform().GetChild(0))
                    if (auto* r = first->gameObject().GetComponent<engine::SpriteRenderer>())
                        sprite = r->sprite;
                fly(sprite, i, 1);
            } else if (piece->CurrentType == ItemsTypes::NONE && i < kCollectSlots &&
                       collectItems[static_cast<size_t>(i)] != CollectItems::None &&
                       piece->COLOR + 1 == static_cast<int>(collectItems[static_cast<size_t>(i)])) {
                // A collect slot holds the colour plus one, so a piece of COLOR 2 fits the slot
                // value 3. The colour is checked against the list of looks before it is used as an
                // index; an unknown one flies without a picture and still counts.
                const bool known = piece->COLOR >= 0 &&
                                   static_cast<size_t>(piece->COLOR) < piece->Looks().items.size();
                fly(known ? piece->Looks().items[static_cast<size_t>(piece->COLOR)] : std::string(),
                    i, 1);
            }
        }
    }
    // Block layers count for a blocks goal only: elsewhere they would eat goal entry 0.
    if (target == Target::BLOCKS && targetBlocks > 0 && !piece) {
        // Block layers have no entry of their own, so they fly as entry 0. The flight heads for
        // blocksObject and lowers ingrTarget[0] if that entry exists and is above 0.
        if (Square* layer = obj.GetComponent<Square>()) {
            engine::SpriteRenderer* r = layer->sprite();
            fly(r ? r->sprite : std::string(), 0, 1);
        }
    }
    // Bombs are neither INGREDIENT nor NONE, so the loop above starts no flight for them and they
    // are not sent twice. TargetBombs rises when the flight ends, not here.
    if (target == Target::BOMBS && piece && piece->CurrentType == ItemsTypes::BOMB) {
        std::string sprite = piece->sprRenderer ? piece->sprRenderer->sprite : std::string();
        fly(sprite, 0, kBombFlyerScale);
    }
}

// --- goal display ------------------------------------------------------------------------

void LevelManager::InitTargets() {
    // Every holder is hidden first, so that one shown for the previous goal does not stay up; the
    // code below shows only what the current goal needs.
    for (auto* holder :
         {&ingrObject, &blocksObject, &scoreTargetObject, &cageTargetObject, &bombTargetObject})
        Show(*holder, false);
    for (const auto& icon : listIngredientsGUIObjects)
        if (icon) world().Destroy(icon.get());
    // The list is emptied along with the icons, since CreateCollectableTarget only appends to it.
    listIngredientsGUIObjects.clear();
    bombBlastRefill = false;
    // The bar woke before this level's file was read: its markers follow the new thresholds.
    if (ProgressBarScript* bar = ProgressBarScript::Instance) {
        bar->ResetBar();
        bar->PrepareStars();
    }

    auto holderCounter = [](const engine::Ref<engine::GameObject>& holder) -> Counter_* {
        if (!holder) return nullptr;
        auto* gui = holder->GetComponent<TargetGUI>();
        return gui ? CounterOf(gui->text) : nullptr;
    };

    if (target == Target::COLLECT || target == Target::ITEMS) {
        Show(blocksObject, false);
        if (ingrObject) CreateCollectableTarget(*ingrObject, target, false);
    } else {
        Show(ingrObject, false);
    }
    // A blocks goal is finished here and skips the switch. With targetBlocks at 0 it falls through
    // to the default case, and no holder is shown.
    if (targetBlocks >= 1 && target == Target::BLOCKS) {
        Show(blocksObject, true);
        if (Counter_* c = holderCounter(blocksObject)) c->totalCount = targetBlocks;
        return;
    }
    switch (target) {
        case Target::BOMBS:
            StartCoroutine(InitBombs(), "InitBombs");
            Show(bombTargetObject, true);
            if (Counter_* c = holderCounter(bombTargetObject)) c->totalCount = bombsCollect;
            break;
        case Target::CAGES:
            Show(cageTargetObject, true);
            if (Counter_* c = holderCounter(cageTargetObject)) c->totalCount = TargetCages;
            break;
        case Target::SCORE:
            for (auto* holder : {&ingrObject, &blocksObject, &cageTargetObject, &bombTargetObject})
                Show(*holder, false);
            Show(scoreTargetObject, true);
            break;
        default:
            break;
    }
}

// Builds one icon under `parent` for each goal entry with something left to collect: it gathers
// the pictures, settles the number of entries, sizes the strip and then places the icons. The
// icons go into listIngredientsGUIObjects, through which InitTargets later destroys them.
void LevelManager::CreateCollectableTarget(engine::GameObject& parent, Target tar, bool ForDialog) {
    (void)tar;  // the strip always shows the goal of the level in hand
    engine::World& w = world();
    parent.SetActive(true);

    std::vector<std::string> sprites;
    Probe(w, itemPrefab, [&](engine::GameObject& obj) {
        if (auto* item = obj.GetComponent<Item>()) sprites = item->Looks().items;
    });
    std::string starSprite, bombSprite;
    Probe(w, collectGUIObj, [&](engine::GameObject& obj) {
        if (auto* gui = obj.GetComponent<TargetGUI>()) {
            starSprite = gui->star;
            bombSprite = gui->bomb;
        }
    });
    // Gives a goal without a list of its own a single entry, so that the loops below handle it
    // like the others. It replaces the whole picture list and returns 1, the entry count for n.
    auto singleEntry = [&](const std::string& sprite, int count) {
        sprites = {sprite};
        ingrTarget.emplace_back();
        ingrTarget[0].count = count;
        return 1;
    };

    int n = 0;
    switch (target) {
        case Target::SCORE:
            n = singleEntry(starSprite, 1);
            break;
        case Target::COLLECT:
            n = NumIngredients;
            break;
        case Target::ITEMS: {
            n = NumIngredients;
            // Gathers the pictures of the used slots in a second list before overwriting
            // `sprites`. Slots {3, None, 1} give {sprites[2], sprites[0]}; written in place, the
            // first slot would overwrite sprites[0] before the last one had read it.
            std::vector<std::string> compact;
            for (CollectItems v : collectItems) {
                const int colour = static_cast<int>(v) - 1;
                if (v == CollectItems::None) continue;
                compact.push_back(static_cast<size_t>(colour) < sprites.size()
                                      ? sprites[static_cast<size_t>(colour)]
                                      : std::string());
            }
            for (size_t k = 0; k < compact.size() && k < sprites.size(); ++k)
                sprites[k] = compact[k];
            break;
        }
        case Target::BLOCKS:
            n = singleEntry(SpriteOfTemplate(w, blockPrefab), targetBlocks);
            break;
        case Target::CAGES:
            n = singleEntry(SpriteOfTemplate(w, wireBlockPrefab), TargetCages);
            break;
        case Target::BOMBS:
            n = singleEntry(bombSprite, 1);
            break;
    }
    // Must follow the switch, because singleEntry lengthens ingrTarget. It keeps the indexing
    // below in range when NumIngredients is larger than the list: 4 with a list of 2 gives 2.
    n = std::clamp(n, 0, static_cast<int>(ingrTarget.size()));

    // b must count by the same test as the loop that builds the icons, or the strip's width would
    // not fit the icons placed in it.
    int b = 0;
    for (int i = 0; i < n; ++i)
        if (ingrTarget[static_cast<size_t>(i)].count > 0) ++b;
    const float spacing = ForDialog ? kDialogSpacing : kLevelSpacing;
    float iconWidth = 0;
    Probe(w, collectGUIObj, [&](engine::GameObject& obj) { iconWidth = WidthOf(obj); });
    float parentWidth = WidthOf(parent);
    if (auto* rect = parent.GetComponent<engine::RectTransform>()) {
        // The width along the current anchors: the size beyond the anchors' own span.
        const float stripWidth = b > 0 ? spacing * static_cast<float>(b - 1) + iconWidth : 0;
        // Adding the difference gives the wanted width whatever the anchors are. Three level icons
        // 100 wide need 180 * 2 + 100 = 460; a strip now 300 wide has its sizeDelta.x raised by
        // 160.
        rect->sizeDelta.x += stripWidth - rect->size().x;
        parentWidth = stripWidth;
    }

    // i is the goal entry and j the place in the strip; they part when an entry is skipped. With
    // counts {2, 0, 3} the icon of entry 2 stands at place 1.
    int j = 0;
    for (int i = 0; i < n; ++i) {
        const CollectedIngredients& entry = ingrTarget[static_cast<size_t>(i)];
        if (entry.count <= 0) continue;
        engine::GameObject* icon = w.Instantiate(collectGUIObj);
        if (!icon) break;
        // StartAnimateIngredient finds the icon by this name, so it carries the entry number i and
        // not the place j.
        icon->name = "Ingr" + std::to_string(i);
        auto* gui = icon->GetComponent<TargetGUI>();
        if (gui) gui->SetBack(ForDialog);
        listIngredientsGUIObjects.emplace_back(icon);
        // A COLLECT goal takes its picture from the entry itself through SetSprite further down;
        // the other goals use the list prepared above, by place.
        if (target != Target::COLLECT && static_cast<size_t>(j) < sprites.size()) {
            if (engine::Transform* image = icon->transform().Find("Image"))
                if (auto* img = image->gameObject().GetComponent<engine::Image>())
                    img->sprite = sprites[static_cast<size_t>(j)];
        }
        if (Counter_* c = ChildCounter(*icon, "CountIngr")) {
            c->ingrTrackNumber = i;
            c->totalCount = entry.count;
        }
        Counter_* menu = ChildCounter(*icon, "CountIngrForMenu");
        if (menu) menu->totalCount = entry.count;
        switch (target) {
            case Target::SCORE:
                if (menu) menu->totalCount = static_cast<int>(starsTargetCount);
                break;
            case Target::BLOCKS:
                // The label shows what its name stands for, so the new name switches it to the
                // block count. This comes after ChildCounter has found it under the old name.
                if (engine::Transform* t = icon->transform().Find("CountIngr"))
                    t->gameObject().name = "TargetBlocks";
                break;
            case Target::CAGES:
                if (engine::Transform* t = icon->transform().Find("CountIngr"))
                    t->gameObject().name = "TargetCages";
                break;
            case Target::BOMBS:
                if (engine::Transform* t = icon->transform().Find("CountIngrForMenu")) {
                    // Here the number itself becomes both the text and the object's name: with
                    // bombsCollect at 4 the object is called "4" and is no longer found as
                    // "CountIngrForMenu".
                    const std::string count = std::to_string(bombsCollect);
                    if (auto* label = t->gameObject().GetComponent<engine::Text>())
                        label->text = count;
                    t->gameObject().name = count;
                }
                break;
            default:
                break;
        }
        if (target == Target::COLLECT && gui) gui->SetSprite(entry.sprite);

        icon->transform().SetParent(&parent, false);
        icon->transform().localScale = {1, 1, 1};
        // Places the icons evenly about the strip's middle. With three icons 100 wide and a strip
        // of 460, x is -230 + 50 = -180 for the first, then 0 and 180.
        const float x = spacing * static_cast<float>(j) - parentWidth / 2 + WidthOf(*icon) / 2;
        if (auto* rect = icon->GetComponent<engine::RectTransform>())
            rect->anchoredPosition = {x, 0};
        icon->transform().localPosition = {0, 0, 0};
        ++j;
    }
}

}  // namespace bloom
