#pragma once

#include <epoxy/gl.h>

#include <string>

namespace engine::gl {

// A linked shader program and the places of its uniforms.
struct MeshProgram {
    GLuint id = 0;
    GLint viewProjection = -1, lightDirection = -1, lightColor = -1, ambient = -1, baseMap = -1;
};
struct LineProgram {
    GLuint id = 0;
    GLint viewProjection = -1;
};
struct ParticleProgram {
    GLuint id = 0;
    GLint viewProjection = -1, cameraRight = -1, cameraUp = -1;
};
struct QuadProgram {
    GLuint id = 0;
    GLint screenSize = -1, image = -1;
};

// Vertex attribute locations the programs and the vertex arrays agree on.
enum Attribute : GLuint {
    kPosition = 0,
    kNormal = 1,
    kUv = 2,
    kModel = 3,  // four columns: 3 to 6
    kColor = 7,
    kCorner = 8,
    kSize = 9,
};

// Compiles and links the programs; throws std::runtime_error with the driver's log when a
// shader does not compile or link.
MeshProgram MakeMeshProgram();
LineProgram MakeLineProgram();
ParticleProgram MakeParticleProgram();
QuadProgram MakeQuadProgram();

}  // namespace engine::gl
