// SDL events as the game's pointer and keys, through the window's pixel mapping.

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/sdl_input.h"

namespace bloom::sdl {
namespace {

// Synthetic SDL events go through PointerInput::Handle, which maps their positions to drawable
// pixels with a ScreenMapping and records them in engine::Input. Handle's result tells whether the
// event was taken. The tests call BeginFrame before they ask Input about buttons, keys or
// positions, because that call begins the frame in which the recorded events are seen. Mouse,
// fingers and keys share this path, and one press at a time owns the pointer.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the fields must be written through the member that belongs to the
    // event type; motion and button events lay them out differently.
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// Touch positions are fractions of the window from 0 to 1, not window units, so they go through a
// different mapping from the mouse's. The id tells one finger from another across its events.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A non-zero repeat marks a key-down that comes from holding the key, not from a new press.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = code;
    e.key.repeat = repeat;
    return e;
}

// A high-DPI window: 400 x 500 window units, 800 x 1000 drawable pixels.
const ScreenMapping kRetina{400, 500, 800, 1000};

TEST(ScreenMapping, ScalesWindowUnitsAndTouchesToDrawablePixels) {
    // The mapping has 800 pixels for 400 units and 1000 for 500, a factor of 2 both ways, so (100,
    // 50) becomes (200, 100).
    EXPECT_EQ(kRetina.FromWindow(100, 50), (engine::Vec2{200, 100}));
    // Fractions scale by the drawable size: 0.5 * 800 = 400 and 0.25 * 1000 = 250.
    EXPECT_EQ(kRetina.FromNormalized(0.5f, 0.25f), (engine::Vec2{400, 250}));
    EXPECT_EQ(kRetina.ToWindow({200, 100}), (engine::Vec2{100, 50}));
    const ScreenMapping plain{540, 960, 540, 960};
    EXPECT_EQ(plain.FromWindow(12, 34), (engine::Vec2{12, 34}));
}

TEST(PointerInput, MouseDragIsPressMoveReleaseInDrawablePixels) {
    PointerInput pointer;
    engine::Input input;
    EXPECT_TRUE(pointer.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), kRetina, input));
    input.BeginFrame();
    EXPECT_TRUE(input.GetMouseButtonDown());
    EXPECT_EQ(input.mousePosition(), (engine::Vec2{20, 40}));
    pointer.Handle(Mouse(SDL_MOUSEMOTION, 30, 20), kRetina, input);
    input.BeginFrame();
    EXPECT_TRUE(input.GetMouseButton());
    // The button is still held, but the press counts as new only in the frame that took it in; one
    // more BeginFrame clears it.
    EXPECT_FALSE(input.GetMouseButtonDown());
    EXPECT_EQ(input.mousePosition(), (engine::Vec2{60, 40}));
    pointer.Handle(Mouse(SDL_MOUSEBUTTONUP, 30, 25), kRetina, input);
    input.BeginFrame();
    EXPECT_TRUE(input.GetMouseButtonUp());
    EXPECT_FALSE(input.GetMouseButton());
}

TEST(PointerInput, IgnoresOtherButtonsAndTheMouseCopiesOfTouches) {
    PointerInput pointer;
    engine::Input input;
    EXPECT_FALSE(
        pointer.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, 0, SDL_BUTTON_RIGHT), kRetina, input));
    // SDL marks the mouse events it makes out of touches with SDL_TOUCH_MOUSEID. Taking them as
    // well as the finger events would count one touch twice.
    EXPECT_FALSE(
        pointer.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID), kRetina, input));
    EXPECT_FALSE(pointer.Handle(Mouse(SDL_MOUSEBUTTONUP, 1, 1), kRetina, input));  // not held
    input.BeginFrame();
    EXPECT_FALSE(input.GetMouseButton());
}

TEST(PointerInput, OnlyTheFirstFingerIsThePointer) {
    PointerInput pointer;
    engine::Input input;
    pointer.Handle(Finger(SDL_FINGERDOWN, 5, 0.25f, 0.5f), kRetina, input);
    // Finger 5 already owns the pointer, so the press, motion and release of finger 6 are all
    // refused.
    EXPECT_FALSE(pointer.Handle(Finger(SDL_FINGERDOWN, 6, 0.9f, 0.9f), kRetina, input));
    EXPECT_FALSE(pointer.Handle(Finger(SDL_FINGERMOTION, 6, 0.8f, 0.8f), kRetina, input));
    input.BeginFrame();
    EXPECT_TRUE(input.GetMouseButtonDown());
    // This is finger 5 at 0.25 * 800 and 0.5 * 1000; had finger 6 been followed, its motion would
    // have given (640, 800).
    EXPECT_EQ(input.mousePosition(), (engine::Vec2{200, 500}));
    EXPECT_FALSE(pointer.Handle(Finger(SDL_FINGERUP, 6, 0.8f, 0.8f), kRetina, input));
    EXPECT_TRUE(pointer.held());
    pointer.Handle(Finger(SDL_FINGERUP, 5, 0.5f, 0.5f), kRetina, input);
    input.BeginFrame();
    EXPECT_TRUE(input.GetMouseButtonUp());
    // The release carries its own position: no motion came before it, yet the pointer ends at
    // (400, 500).
    EXPECT_EQ(input.mousePosition(), (engine::Vec2{400, 500}));
    // Now a new finger may take over.
    EXPECT_TRUE(pointer.Handle(Finger(SDL_FINGERDOWN, 6, 0.1f, 0.1f), kRetina, input));
}

TEST(PointerInput, CancelReleasesAHeldPointerWhereItWas) {
    PointerInput pointer;
    engine::Input input;
    pointer.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 50, 60), kRetina, input);
    // Cancel is given no position, so the pointer stays at the pressed point, (50, 60) doubled to
    // (100, 120).
    pointer.Cancel(input);
    input.BeginFrame();
    EXPECT_FALSE(input.GetMouseButton());
    EXPECT_EQ(input.mousePosition(), (engine::Vec2{100, 120}));
}

TEST(PointerInput, KeysMapToTheGameKeysAndRepeatsAreDropped) {
    // With the developer keys let through, as a level maker's run does.
    struct Case {
        SDL_Keycode code;
        engine::Key key;
    };
    for (Case c : {Case{SDLK_ESCAPE, engine::Key::Back}, Case{SDLK_AC_BACK, engine::Key::Back},
                   Case{SDLK_SPACE, engine::Key::Space}, Case{SDLK_w, engine::Key::W},
                   Case{SDLK_l, engine::Key::L}, Case{SDLK_u, engine::Key::U},
                   Case{SDLK_LCTRL, engine::Key::LeftControl}}) {
        // Each key gets a fresh pointer and input, so nothing held or seen for one key can satisfy
        // the checks of the next.
        PointerInput pointer;
        pointer.SetDeveloperKeys(true);
        engine::Input input;
        ASSERT_TRUE(pointer.Handle(KeyEvent(SDL_KEYDOWN, c.code), kRetina, input)) << c.code;
        input.BeginFrame();
        EXPECT_TRUE(input.GetKeyDown(c.key)) << c.code;
        pointer.Handle(KeyEvent(SDL_KEYUP, c.code), kRetina, input);
        input.BeginFrame();
        EXPECT_TRUE(input.GetKeyUp(c.key)) << c.code;
    }
    PointerInput pointer;
    engine::Input input;
    EXPECT_FALSE(pointer.Handle(KeyEvent(SDL_KEYDOWN, SDLK_SPACE, 1), kRetina, input));
    EXPECT_FALSE(pointer.Handle(KeyEvent(SDL_KEYDOWN, SDLK_q), kRetina, input));
    EXPECT_FALSE(KeyFor(SDLK_RCTRL).has_value());
}

TEST(PointerInput, APlayersRunHearsOnlyTheBackKey) {
    for (SDL_Keycode code : {SDLK_SPACE, SDLK_w, SDLK_l, SDLK_u, SDLK_LCTRL}) {
        PointerInput pointer;
        engine::Input input;
        EXPECT_FALSE(pointer.Handle(KeyEvent(SDL_KEYDOWN, code), kRetina, input)) << code;
        input.BeginFrame();
        // KeyFor still has to know these keys, since dereferencing an empty optional is undefined;
        // it is Handle that turns them away while developer keys are off.
        EXPECT_FALSE(input.GetKeyDown(*KeyFor(code))) << code;
    }
    PointerInput pointer;
    engine::Input input;
    EXPECT_TRUE(pointer.Handle(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE), kRetina, input));
}

}  // namespace
}  // namespace bloom::sdl
