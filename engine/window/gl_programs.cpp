/*
 * GLSL sources for the renderer's four kinds of drawing, and the code that turns them into linked
 * OpenGL programs. Each Make function hands a vertex and a fragment source to Link, which compiles
 * both through Compile, and then looks up the program's uniforms by name. A failure at either
 * stage is thrown as std::runtime_error carrying the driver's log. The layout locations in the
 * sources must agree with the Attribute values in the header, since the vertex arrays are set up
 * from those.
 */
#include "engine/window/gl_programs.h"

#include <stdexcept>
#include <vector>

namespace engine::gl {
namespace {

// Every surface: the instance's world matrix and colour come with the instance, so one draw
// covers every renderer of a mesh. Lit by one directional light and the ambient light.
constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec4 model0;
layout(location = 4) in vec4 model1;
layout(location = 5) in vec4 model2;
layout(location = 6) in vec4 model3;
layout(location = 7) in vec4 color;
uniform mat4 viewProjection;
out vec3 worldNormal;
out vec2 texCoord;
out vec4 tint;
void main() {
    mat4 model = mat4(model0, model1, model2, model3);
    gl_Position = viewProjection * (model * vec4(position, 1.0));
    // Normals go through the inverse transpose, so that scaling a surface unevenly keeps its
    // normals at right angles to it.
    worldNormal = transpose(inverse(mat3(model))) * normal;
    texCoord = uv;
    tint = color;
}
)";

// Interpolation between vertices shortens the normal, so it is normalised again here.
// lightDirection points the way the light travels, hence the minus sign. With ambient 0.2, light
// 0.8 and a dot product of 0.5, the base colour is scaled by 0.2 + 0.8 * 0.5 = 0.6. Light leaves
// alpha alone.
constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 worldNormal;
in vec2 texCoord;
in vec4 tint;
uniform vec3 lightDirection;
uniform vec3 lightColor;
uniform vec3 ambient;
uniform sampler2D baseMap;
out vec4 fragColor;
void main() {
    vec3 n = normalize(worldNormal);
    float diffuse = max(dot(n, -lightDirection), 0.0);
    vec4 base = tint * texture(baseMap, texCoord);
    fragColor = vec4(base.rgb * (ambient + lightColor * diffuse), base.a);
}
)";

// Line vertices are already in world space, so there is no model matrix.
constexpr const char* kLineVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 7) in vec4 color;
uniform mat4 viewProjection;
out vec4 tint;
void main() {
    gl_Position = viewProjection * vec4(position, 1.0);
    tint = color;
}
)";

constexpr const char* kTintFragment = R"(#version 330 core
in vec4 tint;
out vec4 fragColor;
void main() { fragColor = tint; }
)";

// Particles face the camera: each is a square of its size about its position, in the plane of
// the camera's right and up axes, with a soft round edge.
constexpr const char* kParticleVertex = R"(#version 330 core
layout(location = 8) in vec2 corner;
layout(location = 0) in vec3 position;
layout(location = 9) in float size;
layout(location = 7) in vec4 color;
uniform mat4 viewProjection;
uniform vec3 cameraRight;
uniform vec3 cameraUp;
out vec4 tint;
out vec2 local;
void main() {
    vec3 world = position + (cameraRight * corner.x + cameraUp * corner.y) * size;
    gl_Position = viewProjection * vec4(world, 1.0);
    tint = color;
    local = corner * 2.0;
}
)";

constexpr const char* kParticleFragment = R"(#version 330 core
in vec4 tint;
in vec2 local;
out vec4 fragColor;
void main() {
    float edge = 1.0 - smoothstep(0.6, 1.0, length(local));
    if (edge <= 0.0) discard;
    fragColor = vec4(tint.rgb, tint.a * edge);
}
)";

// Positions are pixels with the origin at the bottom left. On an 800 by 600 screen, (400, 300)
// becomes 0.5 * 2 - 1 = 0 on both axes, the centre, and (0, 0) becomes (-1, -1).
constexpr const char* kQuadVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 2) in vec2 uv;
layout(location = 7) in vec4 color;
uniform vec2 screenSize;
out vec2 texCoord;
out vec4 tint;
void main() {
    gl_Position = vec4(position / screenSize * 2.0 - 1.0, 0.0, 1.0);
    texCoord = uv;
    tint = color;
}
)";

constexpr const char* kQuadFragment = R"(#version 330 core
in vec2 texCoord;
in vec4 tint;
uniform sampler2D image;
out vec4 fragColor;
void main() { fragColor = tint * texture(image, texCoord); }
)";

// The caller owns the returned shader. On failure it is deleted here before the throw.
GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed char is kept, so log.data() is a terminated string even when the driver
    // reports an empty log.
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    throw std::runtime_error(std::string("a shader does not compile: ") + log.data());
}

GLuint Link(const char* vertex, const char* fragment) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vertex);
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // A shader attached to a program is only marked for deletion, so it lives on until the program
    // itself is deleted and needs no further tracking.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1));
    glGetProgramInfoLog(program, length, nullptr, log.data());
    glDeleteProgram(program);
    throw std::runtime_error(std::string("a shader program does not link: ") + log.data());
}

}  // namespace

// The names must match the uniforms in the sources exactly. A name that is not an active uniform
// gives -1, and OpenGL silently ignores values set at that location.
MeshProgram MakeMeshProgram() {
    MeshProgram p;
    p.id = Link(kMeshVertex, kMeshFragment);
    p.viewProjection = glGetUniformLocation(p.id, "viewProjection");
    p.lightDirection = glGetUniformLocation(p.id, "lightDirection");
    p.lightColor = glGetUniformLocation(p.id, "lightColor");
    p.ambient = glGetUniformLocation(p.id, "ambient");
    p.baseMap = glGetUniformLocation(p.id, "baseMap");
    return p;
}

LineProgram MakeLineProgram() {
    LineProgram p;
    p.id = Link(kLineVertex, kTintFragment);
    p.viewProjection = glGetUniformLocation(p.id, "viewProjection");
    return p;
}

ParticleProgram MakeParticleProgram() {
    ParticleProgram p;
    p.id = Link(kParticleVertex, kParticleFragment);
    p.viewProjection = glGetUniformLocation(p.id, "viewProjection");
    p.cameraRight = glGetUniformLocation(p.id, "cameraRight");
    p.cameraUp = glGetUniformLocation(p.id, "cameraUp");
    return p;
}

// screenSize must be set before drawing, because the vertex shader divides by it.
QuadProgram MakeQuadProgram() {
    QuadProgram p;
    p.id = Link(kQuadVertex, kQuadFragment);
    p.screenSize = glGetUniformLocation(p.id, "screenSize");
    p.image = glGetUniformLocation(p.id, "image");
    return p;
}

}  // namespace engine::gl
