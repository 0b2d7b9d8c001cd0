// The glTF parser's implementation, compiled with the engine so that the sanitizer builds and
// the fuzzer see inside it.
#include <fstream>  // its file writer needs it even where its file access is compiled out

#define TINYGLTF_IMPLEMENTATION
#include "engine/render/gltf_parser.h"
