#pragma once
// The renderer's own test scene (bloomchain --demo): a board of cells and pieces, a chain
// line, a particle burst and a canvas with filled bars and outlined text. It shows what the
// back end can draw; there is no game in it.

namespace engine {
class World;
}

namespace bloom::sdl {

void BuildDemoScene(engine::World& world);

}  // namespace bloom::sdl
