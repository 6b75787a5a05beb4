// What the session reads back from the game: the dumps a scenario asks for.

#include "session/session.h"

#include "ads/ads_manager.h"
#include "ads/remote_data.h"
#include "engine/ui.h"
#include "level/level_manager.h"
#include "level/square.h"
#include "match/item.h"
#include "online/invite_panel.h"
#include "online/leaderboard.h"
#include "online/scripted_online_service.h"
#include "online/social_controller.h"
#include "profile/game_log.h"
#include "profile/init_script.h"
#include "profile/levels_map.h"
#include "profile/map_camera.h"
#include "profile/waypoints_mover.h"
#include "rules/boost_icon.h"
#include "rules/object_names.h"
#include "rules/tutorial_manager.h"
#include "session/active_objects.h"

namespace bloom {

namespace {

// The type tag keeps values apart that could look alike as plain JSON: an int 3 becomes type "int"
// with value 3, a float 3 becomes type "float". Whatever is neither int nor float must be a
// string, since std::get throws std::bad_variant_access for another alternative; a new StoreValue
// type needs a branch here.
Json StoreValueJson(const engine::StoreValue& value) {
    if (const int* i = std::get_if<int>(&value)) {
        return Json{{"type", "int"}, {"value", *i}};
    }
    if (const float* f = std::get_if<float>(&value)) {
        return Json{{"type", "float"}, {"value", *f}};
    }
    return Json{{"type", "text"}, {"value", std::get<std::string>(value)}};
}

// Gives null for a missing square, so a hole in the board still takes up its column in the row. A
// null camera is allowed and leaves out the "screen" key.
Json CellJson(const Square* sq, const engine::Camera* camera) {
    if (sq == nullptr) return nullptr;
    Json layers = Json::array();
    // Empty layer references are skipped, so a position in "layers" need not equal the index in
    // `block`.
    for (const engine::Ref<Square>& layer : sq->block)
        if (layer) layers.push_back(ToString(layer->type));
    // Stays null when the square holds no piece, which lets a reader tell an empty square from one
    // holding a piece of kind NONE.
    Json item = nullptr;
    if (const Item* piece = sq->item.get(); piece != nullptr) {
        item = Json{{"kind", ToString(piece->CurrentType)},
                    {"color", piece->COLOR},
                    {"next", ToString(piece->NextType)},
                    {"bombTimer", piece->bombTimer}};
    }
    Json cell = Json{{"type", ToString(sq->type)},
                     {"layers", std::move(layers)},
                     {"cageHP", sq->cageHP},
                     {"item", std::move(item)}};
    if (camera != nullptr) {
        const engine::Vec2 p = camera->WorldToScreenPoint(sq->transform().position());
        cell["screen"] = Json::array({p.x, p.y});
    }
    return cell;
}

// How many pieces of each kind stand on the board, every kind listed; `striped` sums the
// two striped kinds, so that a scenario can ask for "a striped piece appeared" anywhere.
Json PieceKinds(const LevelManager& lm) {
    // The counting loop indexes `counts` by the enum's numeric value, while the output loop pairs
    // counts[i] with kKinds[i]. The list must therefore stand in enum order, starting at value 0
    // without gaps: a piece whose kind has value 4 adds to counts[4], which is reported under the
    // name of kKinds[4], CHOCOBOMB.
    constexpr ItemsTypes kKinds[] = {
        ItemsTypes::NONE,    ItemsTypes::VERTICAL_STRIPPED, ItemsTypes::HORIZONTAL_STRIPPED,
        ItemsTypes::PACKAGE, ItemsTypes::CHOCOBOMB,         ItemsTypes::INGREDIENT,
        ItemsTypes::BOMB};
    int counts[std::size(kKinds)] = {};
    int striped = 0;
    for (const Item* piece : lm.GetItems()) {
        const auto kind = static_cast<std::size_t>(piece->CurrentType);
        // The bound keeps a kind added to the enum beyond this list from writing past the array;
        // such a piece is left out of the per-kind counts.
        if (kind < std::size(kKinds)) ++counts[kind];
        if (piece->IsExtraItem()) ++striped;
    }
    Json out = Json::object();
    for (std::size_t i = 0; i < std::size(kKinds); ++i) out[ToString(kKinds[i])] = counts[i];
    out["striped"] = striped;
    return out;
}

}  // namespace

// Names are matched exactly. The map has no name of its own here: it is reached as the "map" key
// of the "state" dump.
Json Session::Dump(const std::string& what) const {
    if (what == "state") return DumpState();
    if (what == "store") return DumpStore();
    if (what == "events") return DumpEvents();
    if (what == "ui") return DumpUi();
    if (what == "device") return DumpDevice();
    if (what == "online") return DumpOnline();
    if (what == "audio") return DumpAudio();
    if (what == "ads") return DumpAds();
    throw SessionError("unknown dump '" + what + "'");
}

// Can be asked for before the game starts: "state" is then null, the level, profile, map and log
// keys are absent, and the clock, popups and tutorial keys are still written. A reader must allow
// for missing keys instead of expecting zeros.
Json Session::DumpState() const {
    const engine::Clock& clock = world_->clock();
    Json out = Json::object();
    const LevelManager* lm = started_ ? FindLevel() : nullptr;
    out["state"] = lm != nullptr ? Json(ToString(lm->GameStatus)) : Json(nullptr);
    if (lm != nullptr) out["level"] = lm->currentLevel;
    out["frame"] = clock.frameCount;
    // A float holds about seven significant digits, so at 100000 seconds neighbouring values are
    // 1/128 s apart; use "frame" to tell single frames apart in a long run.
    out["time"] = static_cast<float>(clock.time);
    out["timeScale"] = clock.timeScale;
    if (lm != nullptr) {
        Json goals = Json::array();
        for (const CollectedIngredients& g : lm->ingrTarget) goals.push_back(g.count);
        Json collect = Json::array();
        // Written as enum numbers, unlike "target" and "limitType", which are written as names;
        // reordering CollectItems would change what existing scenarios read here.
        for (CollectItems c : lm->collectItems) collect.push_back(static_cast<int>(c));
        Json chain = Json::array();
        // Pieces that are gone or no longer stand on a square are skipped, so "chain" can be
        // shorter than destroyAnyway. Each entry is column first, the reverse of the indexing of
        // "cells": the entry [2, 5] is the square at cells[5][2].
        for (const engine::Ref<Item>& piece : lm->destroyAnyway) {
            if (piece && piece->square) {
                chain.push_back(Json::array({piece->square->col, piece->square->row}));
            }
        }
        const engine::Camera* camera = engine::Camera::main(*world_);
        Json cells = Json::array();
        // The square array has to match the level's dimensions before it can be indexed; while it
        // does not, "cells" stays an empty array. Squares lie row after row: with 9 columns, row 2
        // and column 3 is index 2 * 9 + 3 = 21.
        if (lm->squaresArray.size() == static_cast<std::size_t>(lm->maxCols * lm->maxRows)) {
            for (int r = 0; r < lm->maxRows; ++r) {
                Json row = Json::array();
                for (int c = 0; c < lm->maxCols; ++c) {
                    row.push_back(CellJson(
                        lm->squaresArray[static_cast<std::size_t>(r * lm->maxCols + c)].get(),
                        camera));
                }
                cells.push_back(std::move(row));
            }
        }
        out["target"] = ToString(lm->target);
        out["limitType"] = ToString(lm->limitType);
        out["Limit"] = lm->Limit;
        out["Score"] = LevelManager::Score;
        out["stars"] = lm->stars;
        out["star1"] = lm->star1;
        out["star2"] = lm->star2;
        out["star3"] = lm->star3;
        out["targetBlocks"] = lm->targetBlocks;
        out["TargetCages"] = lm->TargetCages;
        out["TargetBombs"] = lm->TargetBombs;
        out["bombsCollect"] = lm->bombsCollect;
        out["colorLimit"] = lm->colorLimit;
        out["goals"] = std::move(goals);
        out["collectItems"] = std::move(collect);
        out["dragBlocked"] = lm->dragBlocked;
        out["ingredientFly"] = lm->ingredientFly;
        out["selectedColor"] = lm->selectedColor;
        out["still"] = BoardStill();
        out["chain"] = std::move(chain);
        out["maxCols"] = lm->maxCols;
        out["maxRows"] = lm->maxRows;
        out["cells"] = std::move(cells);
        out["pieceKinds"] = PieceKinds(*lm);
        // No chosen boost is written as the text "None", not as null, so the key holds a string in
        // both cases.
        out["activatedBoost"] = lm->activatedBoost ? ToString(lm->activatedBoost->type) : "None";
        out["boostTutorial"] = lm->tuteEnabled;
    }
    // Depends on the game having started, not on a level controller being found, so the profile is
    // written even when the level keys are absent.
    if (started_) {
        Json profile{{"Lifes", InitScript::Lifes},
                     {"Gems", InitScript::Gems},
                     {"Tickets", InitScript::Tickets},
                     {"RestLifeTimer", InitScript::RestLifeTimer},
                     {"levelRewards", InitScript::levelRewards}};
        // What the map's labels show: the lives countdown and the offer countdown.
        auto label = [&](const char* path) -> Json {
            // The lookup includes inactive objects, so the labels can be read while the map is
            // hidden. A path that matches nothing, or an object without a Text, gives null and no
            // error: renaming these objects in the scene must be followed here.
            const engine::GameObject* g = world_->FindIncludingInactive(path);
            const auto* text = g != nullptr ? g->GetComponent<engine::Text>() : nullptr;
            return text != nullptr ? Json(text->text) : Json(nullptr);
        };
        profile["lifeTimer"] = label("LevelsMap/Canvas/TopBar/Lives/LifesTimer");
        profile["offer"] = label("LevelsMap/Canvas/OfferTimer");
        out["profile"] = std::move(profile);
    }
    Json popups = Json::array();
    if (const engine::GameObject* canvas = world_->Find(names::kCanvasGlobal)) {
        // Looks at direct children of the global canvas and at their own active flag, so something
        // opened deeper inside a popup is not listed by itself.
        for (const auto& child : canvas->children())
            if (child->activeSelf()) popups.push_back(child->name);
    }
    out["popups"] = std::move(popups);
    // The first level's chain lesson: whether its overlay is up and the cells it teaches.
    Json taught = Json::array();
    const TutorialManager* lesson = started_ ? TutorialManager::Instance : nullptr;
    if (lesson != nullptr)
        for (const engine::Ref<Item>& piece : lesson->items)
            if (piece && piece->square)
                taught.push_back(Json::array({piece->square->col, piece->square->row}));
    // "items" is filled whenever the lesson object exists, even with its overlay down, so a
    // scenario must check "shown" as well. Without a lesson the result is false and an empty list.
    out["tutorial"] = Json{{"shown", lesson != nullptr && lesson->shown()}, {"items", taught}};
    if (started_) {
        out["map"] = DumpMap();
        Json log = Json::array();
        for (const std::string& line : GameLog::Recent()) log.push_back(line);
        out["log"] = std::move(log);
    }
    return out;
}

// Reads the session's store directly and needs no running game, so values written before the start
// show up too.
Json Session::DumpStore() const {
    Json out = Json::object();
    for (const engine::StoreEntry& e : store_->All()) out[e.key] = StoreValueJson(e.value);
    return out;
}

// Reading does not clear the record: a second dump repeats the earlier events and adds the new
// ones at the end.
Json Session::DumpEvents() const {
    Json list = Json::array();
    for (const AnalyticsRecord& r : events_->records)
        list.push_back(Json{{"kind", r.kind}, {"name", r.name}, {"args", r.args}});
    return Json{{"events", std::move(list)}};
}

Json Session::DumpAds() const {
    Json asked = Json::array();  // what the scripted network was asked; another keeps no list
    // ads() throws SessionError when the session was given its own network, so this check is what
    // keeps the rest of the dump available in that case, with "asked" empty.
    if (!options_.adNetwork)
        for (const std::string& op : ads().asked()) asked.push_back(Json{{"op", op}});
    const RemoteValues v = RemoteData::Current();
    Json remote = {{RemoteData::Ad_Live, v.isAdsEnabled},
                   {RemoteData::Ad_Win_available, v.isAds_WinEnabled},
                   {RemoteData::Ad_Fail_available, v.isAds_FailEnabled},
                   {RemoteData::Ad_Win_Counter, v.adsWinCounter},
                   {RemoteData::Ad_fail_Counter, v.adsFailCounter},
                   {RemoteData::Ad_StartLevel, v.adsStartlevel}};
    Json counters = Json::object();
    // Without a level controller "counters" stays an empty object, which differs from counters
    // that stand at 0.
    if (const LevelManager* lm = FindLevel()) {
        counters["win"] = lm->winAdsIncrement;
        counters["fail"] = lm->failAdsIncrement;
    }
    return Json{
        {"asked", std::move(asked)},
        {"remote", std::move(remote)},
        {"counters", std::move(counters)},
        {"adShowned", AdsManager::adShowned},
        {"videoAvailable", AdsManager::Instance && AdsManager::Instance->isVideoAdAvailable()}};
}

Json Session::DumpUi() const {
    Json list = Json::array();
    ForEachActive(world_->sceneRoot(), [&](engine::GameObject& g) {
        const auto* text = g.GetComponent<engine::Text>();
        // The walk already leaves out inactive objects; this also drops a disabled Text on an
        // active one. An enabled label with an empty string is still listed.
        if (text != nullptr && text->enabled()) {
            list.push_back(Json{{"path", g.Path()}, {"text", text->text}});
        }
    });
    return Json{{"ui", std::move(list)}};
}

// Two different answers mean that no map is seen: null when the game has not started or no map
// exists, and "shown" false when the map exists but is hidden, with its levels still listed.
Json Session::DumpMap() const {
    LevelsMap* map = started_ ? LevelsMap::_instance : nullptr;
    if (map == nullptr) return nullptr;
    const engine::Camera* camera = engine::Camera::main(*world_);
    Json levels = Json::array();
    for (MapLevel* level : LevelsMap::GetMapLevels()) {
        Json entry{
            {"number", level->Number}, {"locked", level->IsLocked}, {"stars", level->StarsCount}};
        if (camera != nullptr) {
            // The point is not checked against the window, so a button scrolled out of view gets
            // coordinates outside the screen. TapMapLevel refuses such a button.
            const engine::Vec2 p = camera->WorldToScreenPoint(level->transform().position());
            entry["screen"] = Json::array({p.x, p.y});
        }
        levels.push_back(std::move(entry));
    }
    // "marker" is null while the character stands at no level, and "walking" is false when there
    // is no mover.
    Json out{{"shown", map->gameObject().activeInHierarchy()},
             {"maxNumb", LevelsMap::maxNumb},
             {"marker", map->CharacterLevel ? Json(map->CharacterLevel->Number) : Json(nullptr)},
             {"walking", map->WaypointsMover && map->WaypointsMover->isRunning()}};
    if (camera != nullptr) {
        const engine::Vec3 c = camera->transform().position();
        out["camera"] = Json::array({c.x, c.y});
        out["cameraSize"] = camera->orthographicSize;
    }
    if (MapCamera* mc = MapCamera::Instance) {
        out["cameraOnTarget"] = mc->cameraOnTarget;
        // True when a target object is set and its own active flag is on; a missing target reads
        // as false, not null.
        out["foundTarget"] = mc->foundTarget && mc->foundTarget->activeSelf();
    }
    out["levels"] = std::move(levels);
    return out;
}

Json Session::DumpAudio() const {
    Json clips = Json::array();
    Json out = Json::object();
    // Clips and volumes are recorded by the silent audio. With another output the cast gives null,
    // so "audio" is an empty list and both volume keys are absent.
    if (const auto* audio = dynamic_cast<const engine::NullAudio*>(&world_->audio())) {
        for (const engine::NullAudio::Played& p : audio->played)
            clips.push_back(Json{{"clip", p.clip}});
        // The volumes the settings switches set.
        out["soundVolume"] = audio->soundVolume;
        out["musicVolume"] = audio->musicVolume;
    }
    out["audio"] = std::move(clips);
    return out;
}

Json Session::DumpOnline() const {
    Json sent = Json::array();
    Json friends = Json::array();
    Json board = Json::array();
    Json avatars = Json::array();
    SocialController* social = SocialController::Instance;
    // Without the controller these four lists stay empty and their keys are still written, so a
    // reader needs no special case.
    if (social) {
        for (const auto& [op, args] : social->sent) {
            Json list = Json::array();
            for (const std::string& a : args) list.push_back(a);
            sent.push_back(Json{{"op", op}, {"args", std::move(list)}});
        }
        for (const FriendRecord& f : social->Friends)
            friends.push_back(Json{{"name", f.name}, {"level", f.level}});
        for (const LeaderboardRow& r : social->leaderboard)
            board.push_back(Json{
                {"position", r.position}, {"name", r.name}, {"score", r.score}, {"you", r.you}});
        // An entry whose avatar object is gone or was not made is skipped, so this can list fewer
        // friends than mapAvatars holds.
        for (const FacebookMapAvatars& a : social->mapAvatars)
            if (a.avatar) avatars.push_back(Json{{"name", a.fbid}, {"level", a.positions}});
    }
    // The invite panel's rows, and what the scripted stand-in received.
    Json rows = Json::array();
    if (FBManager* panel = FBManager::Instance)
        for (const auto& row : panel->listInvites)
            if (row && row->tglBtn)
                rows.push_back(Json{{"name", row->fId}, {"checked", row->tglBtn->isOn()}});
    // The rows the visible leaderboard shows, left to right.
    Json shown = Json::array();
    // Holds the label texts of the visible panel, whereas "leaderboard" holds the controller's
    // rows. The two can differ: with the panel closed this list is empty while "leaderboard" may
    // be full. Rows lacking one of the three labels are skipped.
    if (LeadboardManager* panel = LeadboardManager::Instance; panel && panel->isActiveAndEnabled())
        for (const auto& row : panel->playerIconsList)
            if (row && row->place && row->playerName && row->score)
                shown.push_back(Json{{"place", row->place->text},
                                     {"name", row->playerName->text},
                                     {"score", row->score->text}});
    Json invited = Json::array();
    if (cloud_)
        for (const std::string& name : cloud_->invited()) invited.push_back(name);
    Json out = Json::object();
    out["sent"] = std::move(sent);
    // Taken from the saved store, not from the controller, so it can be true even when no
    // SocialController exists. The value must be exactly 1.
    out["loggedIn"] = store_->GetInt("OnfirstLogin") == 1;
    out["friends"] = std::move(friends);
    out["leaderboard"] = std::move(board);
    out["mapAvatars"] = std::move(avatars);
    out["inviteRows"] = std::move(rows);
    out["boardShown"] = std::move(shown);
    out["invited"] = std::move(invited);
    out["avatar"] = cloud_ ? cloud_->avatar() : -1;
    return out;
}

Json Session::DumpDevice() const {
    // Throws SessionError when the session was given a real device, before any part of the dump is
    // built.
    const engine::FakeDevice& scripted = device();
    Json notifications = Json::array();
    for (const engine::Notification& n : scripted.notifications) {
        notifications.push_back(
            Json{{"delay", n.delaySeconds}, {"title", n.title}, {"text", n.text}});
    }
    Json dialogs = Json::array();
    for (const engine::DialogRecord& d : scripted.dialogs) {
        dialogs.push_back(Json{{"title", d.title}, {"text", d.text}});
    }
    Json links = Json::array();
    for (const std::string& l : scripted.links) links.push_back(l);
    return Json{{"notifications", std::move(notifications)},
                {"dialogs", std::move(dialogs)},
                {"links", std::move(links)},
                {"now", scripted.now.ToIso()},
                {"online", scripted.online},
                {"quitRequested", scripted.quitRequested}};
}

}  // namespace bloom
