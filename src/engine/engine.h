#pragma once
// Everything of the engine layer in one include.

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/clock.h"
#include "engine/device.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics2d.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/routine.h"
#include "engine/sprite.h"
#include "engine/store.h"
#include "engine/world.h"
