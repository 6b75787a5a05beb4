#pragma once
// The templates of the match engine: the piece ("Prefabs/Item") with its animation clips,
// the flower, the chain line, the striped decoration, the bonus marker and the effects of
// destroyed pieces and sweeps.

#include "engine/animation.h"
#include "engine/world.h"

namespace bloom {

/// Registers the match engine's templates. InstallContent calls it.
void RegisterPieceTemplates(engine::World& world);

/// The piece's clips: "appear" (calls SetAppeared at its end), "destroy" (calls
/// SetAnimationDestroyingFinished at its end), "Idle", "IdleStop", "tip", "stop",
/// "disAppear". Added to `animator`, which plays "appear" whenever it is enabled.
void AddPieceClips(engine::Animator& animator);

}  // namespace bloom
