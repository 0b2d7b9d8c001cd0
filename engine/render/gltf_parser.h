#pragma once

// The glTF parser, set up alike wherever it is included: images are decoded by the importer
// itself (with stb, once their bytes are checked), and no file but the one being read is ever
// opened, so the parser's own file access and image handling are compiled out.
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>
