#pragma once
// The screen-space UI toolkit in one include.

#include "engine/ui_events.h"
#include "engine/ui_rect.h"
#include "engine/ui_widgets.h"
