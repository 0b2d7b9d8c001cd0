#pragma once

// The side of the project settings a module sees, apart from project.h, which holds the
// authored JSON of other modules and so brings in the whole JSON library.

namespace engine {

struct ProjectSettings;

// A module that takes settings from the project (the physics world its collision matrix): the
// engine hands them over when the module is added and whenever the project changes.
class ProjectUser {
public:
    virtual ~ProjectUser() = default;
    virtual void UseProject(const ProjectSettings& project) = 0;
};

}  // namespace engine
