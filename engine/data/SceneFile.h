// Scene and template files: building their objects, and the checks that refuse a faulty file
// with messages naming the file, the object path and the field.
//
// A scene file:   {"objects": [ OBJECT, ... ]}
// A template file: OBJECT   (content/templates/<Name>.json)
// OBJECT:  {"name": "Door", "tag": "MissionObj", "layer": 0, "active": true,
//           "transform": {"position": [x,y,z], "rotation": [x,y,z] degrees, "scale": [x,y,z]},
//           "components": [{"type": "Door", "enabled": true, "OpenAngle": 90, ...}],
//           "children": [ OBJECT, ... ]}
//      or  {"template": "Thug", "name": ..., "tag": ..., "layer": ..., "active": ..., "transform": ...,
//           "overrides": {"Gun/Recorder.Label": "boss", "AIController.Patrol": [...], ...}}
//          (a copy of a template, with its root's name, tag, layer, active flag and placement
//          replaced, and any field of any component inside it set anew: "Path/Component.field"
//          with the path below the copy's root, empty for the root itself; "GameObject.name",
//          ".tag", ".layer", ".active" and "Transform.position", ".rotation", ".scale" set an
//          object's own fields). Templates may place templates; a cycle is refused with its chain.
// A reference field: {"ref": "Root/Child"} (optionally "component": "Text"), {"template": "Thug"}
// or null. Paths start at the file's top-level objects.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/data/Value.h"

namespace tg {

// Templates' prototype objects, read from their files on first use and kept for the engine's life.
class TemplateLibrary {
public:
    // Finds a template's text by name: false when there is none; `file` names it in messages.
    using Source = std::function<bool(const std::string& name, std::string& file, std::string& text)>;
    // How deep templates may be placed inside templates.
    static constexpr std::size_t MaxNesting = 16;

    TemplateLibrary(Engine& engine, std::string directory);
    TemplateLibrary(Engine& engine, Source source);
    // The prototype, or nullptr with the reasons in `why`.
    GameObject* get(const std::string& name, std::string& why);
    const std::string& directory() const { return directory_; }
    std::vector<std::string> faults() const { return faults_; }

private:
    Engine& engine_;
    std::string directory_;
    Source source_;
    std::map<std::string, Handle> loaded_;
    std::vector<std::string> loading_;  // the chain of templates being read, outermost first
    std::vector<std::string> faults_;
};

class SceneFile {
public:
    // Builds the objects of a parsed scene file into the engine's scene; the engine should be in
    // building mode (inside a SceneBuilder). Faults go to `errors`; false if there were any.
    static bool build(Engine& engine, TemplateLibrary& templates, const Value& doc, const std::string& file,
                      std::vector<std::string>& errors);
    // Reads and builds a file.
    static bool buildFile(Engine& engine, TemplateLibrary& templates, const std::string& file,
                          std::vector<std::string>& errors);
    // Every fault of a scene file, found by building it into a scratch engine; empty when sound.
    static std::vector<std::string> check(const std::string& file, const std::string& templatesDir);
};

}  // namespace tg
