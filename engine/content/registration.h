#pragma once

// What a class with authored fields includes to register itself: the type builder and the
// content codecs its fields are read and written with.

#include "engine/content/codec.h"
#include "engine/core/type_builder.h"
