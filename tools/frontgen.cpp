// townguard-frontgen: writes the front-end scenes from the store lists.
//
//   townguard-frontgen [CONTENT_DIR]          writes content/scenes/<Screen>.json
//   townguard-frontgen --check [CONTENT_DIR]  exits 1 if a written scene differs from what it makes
//
// The screens between levels are laid out here, in code, because they repeat themselves: fifteen
// level buttons a mission, a card and a stand for every gun of content/guns.json and every
// vehicle of content/vehicles.json, the same button, label and dialog over and over. The scenes:
//   Splash          build scene 0: loads the main menu behind the loading screen
//   MainMenu        the main menu with its settings, gun store, privacy and exit panels
//   LevelSelection  both missions and their level buttons
//   ModeSelection   training (the vehicle store first) or carrier (straight to the levels)
//   VehicleSelection, AltMainMenu
// Every interface is on a 1280x720 canvas.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "GeneratedFile.h"
#include "engine/data/Value.h"
#include "engine/render/Model.h"
#include "engine/render/ModelLoader.h"

using tg::Value;

namespace {

// Every reader and builder here reports a problem by throwing this, with the file or model already
// named in the message. Only main catches it, prints the message after the tool's name and returns
// 1, so a helper never has to hand back an error value.
struct Failure {
    std::string message;
};

// ---- colours of the house ------------------------------------------------------------------

const char* const Backdrop = "#1B2631";
const char* const ButtonBlue = "#2E5E8C";
const char* const Panel = "#22313F";
const char* const Dim = "#0A0F14C8";
const char* const Gold = "#D4A017";
const char* const White = "#FFFFFF";
const char* const Pale = "#C8D2DC";
const char* const Green = "#2E8C4E";
const char* const Red = "#8C2E2E";
const char* const Grey = "#5A6570";

// Placeholder addresses of the links a publisher fills in.
const char* const MoreAppsUrl = "https://www.example.com/townguard/more-games";
const char* const PrivacyUrl = "https://www.example.com/townguard/privacy";

// Positions, sizes and anchors are written as plain number lists. For interface rects x runs right
// and y runs up, so an anchor of (0.5, 1) is the middle of the parent's top edge and a negative y
// below it moves down.
Value vec2(double x, double y) { return Value(Value::Array{x, y}); }
Value vec3(double x, double y, double z) { return Value(Value::Array{x, y, z}); }
// A reference is the target's path by object names from the root of the scene, such as
// "Canvas/Main/PlaySlot/Play". The path is only text here and is not tied to the Node it means, so
// renaming a node or putting it under another parent means changing each string that spells its
// path.
Value refTo(const std::string& path) { return Value::object({{"ref", path}}); }
// Names one component on the object rather than the object itself. Callers use it where a field
// wants, say, the Text or Button of a node; the one-argument form is for fields that take the
// whole object, such as a panel to show or hide.
Value refTo(const std::string& path, const std::string& component) {
    return Value::object({{"ref", path}, {"component", component}});
}

// ---- building blocks -----------------------------------------------------------------------

// An object of a scene file, with its components and children.
struct Node {
    std::string name;
    std::string tag;
    // Setting this changes what value() writes: only the template, the name and the overrides come
    // out, and the tag, active flag, transform, components and children are left out even if they
    // were filled in.
    std::string templateName;  // a placed copy of this template, with `overrides`
    Value overrides;
    bool active = true;
    // Null until at() or a caller sets it, and a null transform is not written at all. Interface
    // nodes leave it null and carry a UiRect component instead.
    Value transform;
    Value::Array components;
    std::vector<Node> children;

    explicit Node(std::string n) : name(std::move(n)) {}
    // The building calls change the node in place and return a reference to it, so they can be
    // chained in one expression, as in off().add(...).child(...).
    Node& off() {
        active = false;
        return *this;
    }
    Node& add(Value component) {
        components.push_back(std::move(component));
        return *this;
    }
    // Takes the child by value and keeps the order of the calls. For interface nodes that order
    // matters, since later siblings are drawn over earlier ones, and callers move finished nodes
    // in to avoid copying whole subtrees.
    Node& child(Node n) {
        children.push_back(std::move(n));
        return *this;
    }
    // Replaces the whole transform with a position and, when given, a rotation; a scale set
    // earlier would be lost. Nodes that need a scale assign transform from transformOf instead.
    Node& at(Value position, Value rotation = nullptr) {
        Value::Members t{{"position", std::move(position)}};
        if (!rotation.isNull()) t.emplace_back("rotation", std::move(rotation));
        transform = Value::object(std::move(t));
        return *this;
    }
    // Turns the node and everything under it into scene data, calling itself for each child.
    // Fields that still hold their starting state are skipped: no tag, active true, a null
    // transform, an empty component or child list. The written scene therefore holds only what was
    // set.
    Value value() const {
        if (!templateName.empty()) {
            Value::Members t{{"template", templateName}, {"name", name}};
            if (!overrides.isNull()) t.emplace_back("overrides", overrides);
            return Value::object(std::move(t));
        }
        Value::Members m{{"name", name}};
        if (!tag.empty()) m.emplace_back("tag", tag);
        if (!active) m.emplace_back("active", false);
        if (!transform.isNull()) m.emplace_back("transform", transform);
        if (!components.empty()) m.emplace_back("components", Value(components));
        if (!children.empty()) {
            Value::Array kids;
            for (const Node& c : children) kids.push_back(c.value());
            m.emplace_back("children", Value(std::move(kids)));
        }
        return Value::object(std::move(m));
    }
};

// The base of all the component builders below: it writes the type first and then appends the
// given fields in their order. Wrong field names are not noticed here, because the fields are
// passed on as plain pairs.
Value component(const std::string& type, Value::Members fields = {}) {
    Value::Members m{{"type", type}};
    for (auto& f : fields) m.push_back(std::move(f));
    return Value::object(std::move(m));
}

// A rect placed at one anchor point: `anchor` is also its pivot unless given.
Value rectAt(Value anchor, Value size, Value position, Value pivot = nullptr) {
    // The anchor serves as both anchorMin and anchorMax, so the rect does not stretch and its size
    // is its real size. With the pivot on the same point, the position is the gap between matching
    // corners: anchor (1, 1) with position (-20, -16) puts the rect's top right corner 20 left of
    // and 16 below the parent's.
    Value p = pivot.isNull() ? anchor : pivot;
    return component("UiRect", {{"anchorMin", anchor},
                                {"anchorMax", anchor},
                                {"pivot", p},
                                {"size", std::move(size)},
                                {"anchoredPosition", std::move(position)}});
}
// A rect over the whole of its parent, less `inset` on every side.
Value stretch(double inset = 0) {
    // With the anchors at opposite corners of the parent, size is what is added to the parent's
    // size, not a size of its own. An inset of 10 gives -20 each way, 10 off each side; the
    // highlights pass a negative inset, and stretch(-4) gives +8, so they stick out by 4 all
    // round.
    return component("UiRect", {{"anchorMin", vec2(0, 0)},
                                {"anchorMax", vec2(1, 1)},
                                {"pivot", vec2(0.5, 0.5)},
                                {"size", vec2(-2 * inset, -2 * inset)},
                                {"anchoredPosition", vec2(0, 0)}});
}
Value centred(double w, double h, double x, double y) { return rectAt(vec2(0.5, 0.5), vec2(w, h), vec2(x, y)); }

// The raycastTarget field is written only when asked for. The shades and the gun store's backing
// ask for it, because they must stop clicks from reaching what lies under them.
Value image(const std::string& color, bool catchesPointer = false) {
    Value::Members m{{"color", color}};
    if (catchesPointer) m.emplace_back("raycastTarget", true);
    return component("Image", std::move(m));
}
Value text(const std::string& words, double size, const std::string& color = White,
           const std::string& alignment = "Center") {
    return component("Text", {{"text", words}, {"fontSize", size}, {"color", color}, {"alignment", alignment}});
}

// One action of a click or an event: call this operation of this component on the target object. A
// null argument is left out, while the index 0 of a first gun, level or mission is a number and is
// still written. Target, component and operation are strings matched outside this generator, so
// their spelling, odd or not, must stay as it is.
Value binding(const std::string& target, const std::string& comp, const std::string& op, Value arg = nullptr) {
    Value::Members m{{"target", refTo(target)}, {"component", comp}, {"operation", op}};
    if (!arg.isNull()) m.emplace_back("argument", std::move(arg));
    return Value::object(std::move(m));
}
// The bindings are written to onClick in the order given, and several buttons list more than one.
// The interactable and disabledColor fields appear only when they differ from an ordinary button;
// in this generator only the level buttons use them.
Value button(Value::Array bindings, bool interactable = true, const std::string& disabledColor = "") {
    Value::Members m;
    if (!interactable) m.emplace_back("interactable", false);
    if (!disabledColor.empty()) m.emplace_back("disabledColor", disabledColor);
    m.emplace_back("onClick", Value(std::move(bindings)));
    return component("Button", std::move(m));
}

// A label filling its parent.
Node label(const std::string& name, const std::string& words, double size, const std::string& color = White,
           const std::string& alignment = "Center") {
    // add() returns a reference, so returning its result directly would copy the node with all its
    // components. The std::move takes the contents out of the temporary instead, which is still
    // alive while the return value is made. The same pattern recurs wherever a chain is built on a
    // fresh Node.
    return std::move(Node(name).add(stretch()).add(text(words, size, color, alignment)));
}
// A label placed in its parent.
Node labelAt(const std::string& name, Value rect, const std::string& words, double size,
             const std::string& color = White, const std::string& alignment = "Center") {
    return std::move(Node(name).add(std::move(rect)).add(text(words, size, color, alignment)));
}
// A coloured button with its caption.
Node buttonNode(const std::string& name, Value rect, const std::string& caption, Value::Array bindings,
                const std::string& color = ButtonBlue, double fontSize = 28, bool interactable = true) {
    // The caption is always a child named "Label", and other code depends on that name: the
    // vehicle store refers to "Canvas/Card/Play/Label" as its playCaption. The bindings go to the
    // Button component and the colour to the Image behind it.
    Node b(name);
    b.add(std::move(rect)).add(image(color)).add(button(std::move(bindings), interactable));
    b.child(label("Label", caption, fontSize));
    return b;
}
// "LOCKED" on a dark badge at the foot of a store's window, where it stays legible over the lit
// stand; the store shows it while the item on the stand is not owned.
Node lockBadge() {
    // The badge starts switched off and sits 14 above the bottom edge of the window it is added
    // to. Both stores add it under their "Stand" node and hand its path to their selection
    // component.
    Node badge("Lock");
    badge.off().add(rectAt(vec2(0.5, 0), vec2(220, 50), vec2(0, 14))).add(image("#0A0F14C0"));
    badge.child(label("Label", "LOCKED", 30, Gold));
    return badge;
}
// The screen-wide shade behind a pop-up: it keeps clicks off what lies beneath.
Node shade() { return std::move(Node("Shade").add(stretch()).add(image(Dim, true))); }

// The canvas of a screen, with its navigator and a focus frame drawn over everything else.
// `panelFocus`: buttons that take the focus when their panel opens, in place of its first one.
Node canvas(bool backdrop, const std::string& firstSelected, Value::Array backButtons,
            Value::Array panelFocus = {}) {
    // The order of calls for a screen is this function first, then the panels, then focusFrame()
    // last. The root must keep the name "Canvas", because nearly every reference in the scenes
    // starts with it.
    Node c("Canvas");
    c.add(component("Canvas"));
    if (backdrop) c.add(image(Backdrop));
    c.add(stretch());
    // The highlight always points at "Canvas/Focus", so each canvas made here needs a focusFrame()
    // among its children or the reference leads nowhere. The splash screen has no buttons and
    // builds its canvas by hand without a navigator.
    Value::Members nav{{"highlight", refTo("Canvas/Focus", "UiRect")}};
    if (!firstSelected.empty()) nav.emplace_back("firstSelected", refTo(firstSelected, "Button"));
    nav.emplace_back("backButtons", Value(std::move(backButtons)));
    if (!panelFocus.empty()) nav.emplace_back("panelFocus", Value(std::move(panelFocus)));
    c.add(component("UiNavigator", std::move(nav)));
    return c;
}
// Goes last among the canvas's children so that it is drawn on top.
Node focusFrame() { return std::move(Node("Focus").off().add(rectAt(vec2(0, 0), vec2(10, 10), vec2(0, 0))).add(image("#FFFFFF40"))); }

// A coin balance in the top right corner, with a free-coins button beside it when given one.
Node coinBar(const std::string& target, const std::string& comp) {
    // An empty target means a balance with no button, and `comp` is then not used. The names
    // "Coins" and "Balance" are part of the paths that the screens' components are given for
    // writing the player's coins.
    Node bar("Coins");
    // The two widths follow from the parts: the coin covers 14 to 50 and the balance 60 to 190,
    // which fits in 200. With the button the bar is 330 wide, and the button, 130 wide and 8 from
    // the right edge, begins at 192, just clear of the balance.
    bar.add(rectAt(vec2(1, 1), vec2(target.empty() ? 200 : 330, 60), vec2(-20, -16))).add(image("#00000060"));
    bar.child(std::move(Node("Coin").add(rectAt(vec2(0, 0.5), vec2(36, 36), vec2(14, 0))).add(image(Gold))));
    bar.child(labelAt("Balance", rectAt(vec2(0, 0.5), vec2(130, 50), vec2(60, 0)), "0", 32, White, "Left"));
    if (!target.empty())
        bar.child(buttonNode("FreeCoins", rectAt(vec2(1, 0.5), vec2(130, 46), vec2(-8, 0)), "+100 free",
                             {binding(target, comp, "FreeCash")}, Green, 22));
    return bar;
}

// Returns the parsed document by value, so the caller owns it. On a failed read or parse the value
// is missing and the reader's own error goes into the Failure, after the path.
Value readJson(const std::string& path) {
    tg::ParseResult r = tg::readJsonFile(path);
    if (!r.value) throw Failure{path + ": " + r.error};
    return *r.value;
}

// Returns a reference into `v`, not a copy, so the document has to outlive the result. That is why
// the readers below keep the parsed file in a local `doc` while they walk through its list.
// `where` only goes into the message, to say which record lacks the key.
const Value& need(const Value& v, const char* key, const std::string& where) {
    const Value* f = v.find(key);
    if (!f) throw Failure{where + ": needs \"" + key + "\""};
    return *f;
}
std::string str(const Value& v, const char* key, const std::string& where) {
    const Value& f = need(v, key, where);
    if (!f.isString()) throw Failure{where + ": \"" + key + "\" must be a string"};
    return f.asString();
}
// Accepts any number, fractions and negatives included. Callers that need a whole number cast the
// result, which drops the fraction: a price of 99.9 becomes 99.
double num(const Value& v, const char* key, const std::string& where) {
    const Value& f = need(v, key, where);
    if (!f.isNumber()) throw Failure{where + ": \"" + key + "\" must be a number"};
    return f.asNumber();
}
// Cuts the fraction off rather than rounding, so 7.9 is shown as "7".
std::string whole(double v) { return std::to_string(static_cast<long long>(v)); }
// A figure as a card shows it: whole numbers as they are, others to one decimal place.
std::string figure(double v) {
    // A value equal to its own whole part goes to whole(), so 5.0 gives "5". Anything else is
    // rounded to one decimal place: 6.67 gives "6.7", and 2.96 gives "3.0", which keeps its zero
    // because the test looks at the value before rounding.
    if (v == static_cast<double>(static_cast<long long>(v))) return whole(v);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// The last step of each screen. The objects are written in the order given, each with its whole
// subtree, under a comment that tells a reader of the JSON what the scene is for.
Value scene(const std::string& comment, const std::vector<Node>& objects) {
    Value::Array out;
    for (const Node& o : objects) out.push_back(o.value());
    return Value::object({{"comment", comment}, {"objects", Value(std::move(out))}});
}

// A root object of its own, which all six scenes include beside their canvas and their main
// component.
Node adsFacade() { return std::move(Node("Ads").add(component("TovrelAds"))); }

// ---- the store items -------------------------------------------------------------------------

struct Gun {
    // Besides being shown, the name is the object name of the gun's model, its page of figures and
    // its thumbnail. mainMenu builds references from it, so each name must be unique in the list
    // and must not contain a slash, which separates the steps of a path.
    std::string name;
    int price = 0;
    std::string model;
    double range = 0, damage = 0, clipSize = 0;
    int slot = 1, pellets = 1;  // a sidearm is carried in slot 1; more than one pellet: a shotgun
    bool launcher = false;      // fires a projectile
    std::vector<std::string> stats;  // the specification card's lines
};

struct Vehicle {
    // Used like a gun's name, as the object name under "Showroom/VehicleModels", so it must be
    // unique and free of slashes too.
    std::string name;
    int price = 0;
    // Unlike a gun's, this model has to exist: fittedModel throws when the file cannot be loaded,
    // and then no scene is written.
    std::string model;
    std::string color;
    Value info;  // the VehicleInfo record
};

// The order of the guns in the file is kept all the way through: the position in this vector is
// the index of the thumbnail's SelectGun argument and of every per-gun list handed to
// GunSelection. Moving a gun in the file therefore changes its index in the store.
std::vector<Gun> readGuns(const std::string& path) {
    const Value doc = readJson(path);
    const Value& list = need(doc, "guns", path);
    // The later code relies on there being a first gun: the store's window starts with
    // guns[0].name and the showroom switches its first item on.
    if (!list.isArray() || list.asArray().empty()) throw Failure{path + ": \"guns\" must list at least one gun"};
    std::vector<Gun> guns;
    for (const Value& g : list.asArray()) {
        // Uses the number of guns read so far, so messages count from 0: a fault in the third
        // record is reported as "gun 2".
        const std::string where = path + ": gun " + std::to_string(guns.size());
        Gun gun;
        gun.name = str(g, "name", where);
        gun.price = static_cast<int>(num(g, "price", where));
        gun.model = str(g, "model", where);
        const Value& s = need(g, "stats", where);
        gun.range = num(s, "range", where);
        gun.damage = num(s, "damage", where);
        gun.clipSize = num(s, "clipSize", where);
        gun.slot = static_cast<int>(num(g, "slot", where));
        // The pellet count is optional and stays 1 when absent. The slot, the price and the other
        // figures have to be there, or the whole run fails.
        if (s.find("pellets")) gun.pellets = static_cast<int>(num(s, "pellets", where));
        // Only the presence of the key counts; what it holds is not looked at here.
        gun.launcher = s.find("projectile") != nullptr;
        // These become the four lines of the card. With damage 40, fire rate 6.67, range 90 and
        // clip 30 they read "Damage 40", "Fire rate 6.7 a second", "Range 90 m" and "Clip 30".
        // Only the fire rate keeps a decimal place.
        gun.stats = {"Damage " + whole(num(s, "damage", where)),
                     "Fire rate " + figure(num(s, "fireRate", where)) + " a second",
                     "Range " + whole(num(s, "range", where)) + " m", "Clip " + whole(num(s, "clipSize", where))};
        guns.push_back(std::move(gun));
    }
    // Checked after the loop, so a broken record is reported before an overlong list. Exactly ten
    // guns pass.
    if (guns.size() > 10) throw Failure{path + ": the gun store holds ten guns at most"};
    return guns;
}

// Works like readGuns, with the same first-item rule: the vehicle store shows vehicles[0] before
// the player browses. The list order again becomes the index used by every per-vehicle list.
std::vector<Vehicle> readVehicles(const std::string& path) {
    const Value doc = readJson(path);
    const Value& list = need(doc, "vehicles", path);
    if (!list.isArray() || list.asArray().empty())
        throw Failure{path + ": \"vehicles\" must list at least one vehicle"};
    std::vector<Vehicle> vehicles;
    for (const Value& v : list.asArray()) {
        const std::string where = path + ": vehicle " + std::to_string(vehicles.size());
        Vehicle out;
        out.name = str(v, "name", where);
        out.price = static_cast<int>(num(v, "price", where));
        out.model = str(v, "model", where);
        out.color = str(v, "color", where);
        // The record repeats the name and price and adds six figures under the same keys the file
        // uses. Each key in the loop is both read and written, so a new figure needs only its name
        // added there. All of them are required and cut to whole numbers.
        Value::Members info{{"name", out.name}, {"price", out.price}};
        for (const char* k : {"stars", "handling", "control", "fuel", "speed", "acceleration"})
            info.emplace_back(k, static_cast<int>(num(v, k, where)));
        out.info = Value::object(std::move(info));
        vehicles.push_back(std::move(out));
    }
    if (vehicles.size() > 10) throw Failure{path + ": the vehicle store holds ten vehicles at most"};
    return vehicles;
}

// ---- Splash ----------------------------------------------------------------------------------

Value splash() {
    Node c("Canvas");
    // Built without canvas() because there is nothing to press or focus here, only two lines of
    // text. The Splash component in this scene is given the scene name and a reference to the
    // separate "Loader" object that carries the SceneLoader.
    c.add(component("Canvas")).add(image(Backdrop)).add(stretch());
    c.child(labelAt("Title", centred(900, 120, 0, 60), "TOWNGUARD", 96));
    c.child(labelAt("Tagline", centred(900, 50, 0, -20), "Clear the town. Keep its people alive.", 28, Pale));
    return scene("The first scene: it loads the main menu behind the loading screen.",
                 {std::move(Node("Loader").add(component("SceneLoader"))),
                  std::move(Node("Splash").add(component(
                      "Splash", {{"scenename", "MainMenu"}, {"loader", refTo("Loader")}}))),
                  adsFacade(), std::move(c)});
}

// ---- MainMenu --------------------------------------------------------------------------------

const std::string MenuObj = "Menu";

// Shorthand for the many buttons that call the menu's own script. The script sits on the object
// named by MenuObj, not on the canvas.
Value menuBinding(const std::string& op, Value arg = nullptr) {
    return binding(MenuObj, "MainMenuScript", op, std::move(arg));
}
// The five panels passed to this (Main, Settings, GunStore, Privacy and Loading) are the same five
// that mainMenu lists in the script's UIMenu. The coin notice and the exit dialog are not in that
// list and are opened by other components.
Value showPanel(const std::string& panel) { return menuBinding("EnableMenu", refTo("Canvas/" + panel)); }

// A slot at its final spot, holding a button that starts `offset` away and springs home.
Node slidingButton(const std::string& name, Value slotRect, Value offset, const std::string& caption,
                   Value::Array bindings, const std::string& color = ButtonBlue) {
    // Two nodes are used so that moving the button never disturbs its place: the slot keeps the
    // final rect, and the button fills the slot and is displaced only by its own anchoredPosition.
    // Home is therefore always (0, 0), whichever slot it is in. Paths to the button have both
    // names in them, as in "PlaySlot/Play".
    Node slot(name + "Slot");
    slot.add(std::move(slotRect));
    Node b(name);
    // Size (0, 0) with stretched anchors means as large as the slot. The offset has to clear the
    // screen: a right-hand slot is 340 wide and ends 60 from the edge, so its left side is 400 in,
    // and an offset of 520 puts the button 120 beyond the edge.
    b.add(component("UiRect", {{"anchorMin", vec2(0, 0)},
                               {"anchorMax", vec2(1, 1)},
                               {"pivot", vec2(0.5, 0.5)},
                               {"size", vec2(0, 0)},
                               {"anchoredPosition", std::move(offset)}}))
        .add(image(color))
        .add(button(std::move(bindings)));
    b.child(label("Label", caption, 30));
    slot.child(std::move(b));
    return slot;
}

Node mainPanel() {
    Node main("Main");
    main.add(stretch());
    // The header springs down from above the screen.
    Node header("Header");
    header.add(rectAt(vec2(0.5, 1), vec2(900, 130), vec2(0, -30)));
    // The header's rect runs from 30 to 160 below the top of the screen. Raised by 260, the
    // title's lower edge starts 100 above the top, out of sight, until the animation brings it to
    // its place in the header.
    header.child(std::move(Node("Title")
                               .add(component("UiRect", {{"anchorMin", vec2(0, 0)},
                                                         {"anchorMax", vec2(1, 1)},
                                                         {"pivot", vec2(0.5, 0.5)},
                                                         {"size", vec2(0, 0)},
                                                         {"anchoredPosition", vec2(0, 260)}}))
                               .add(text("TOWNGUARD", 96))));
    main.child(std::move(header));

    struct Entry {
        const char* name;
        const char* caption;
        Value::Array bindings;
        const char* color;
    };
    // Right: playing, the gun store, the other modes and quitting; left: settings and links.
    std::vector<Entry> right = {
        {"Play", "Play", {menuBinding("Play"), menuBinding("Adds_On_PlayButton"), showPanel("Loading")}, Green},
        {"Guns", "Gun Store", {showPanel("GunStore"), binding(MenuObj, "ActiveSwitch", "Show", refTo("Showroom"))},
         ButtonBlue},
        {"Modes", "Game Modes", {binding(MenuObj, "SceneLoader", "LoadScene", "Selection")}, ButtonBlue},
        {"Quit", "Quit",
         {menuBinding("ExitFun"), binding("Canvas/ExitDialog", "ConfirmDialog", "Open")},
         Red},
    };
    // Must have as many entries as `right`, because the loop below counts over `right` and reads
    // both lists with the same index. Each name here also fixes a path that mainMenu spells out
    // for the script and the slide animation.
    std::vector<Entry> left = {
        {"Settings", "Settings", {menuBinding("SettignsPanelTrue"), showPanel("Settings")}, ButtonBlue},
        {"RateUs", "Rate Us", {menuBinding("RateUs")}, ButtonBlue},
        {"MoreApps", "More Games", {menuBinding("MoreApps", MoreAppsUrl)}, ButtonBlue},
        {"Privacy", "Privacy Policy", {menuBinding("PrivacyPolicyShowPanel"), showPanel("Privacy")}, ButtonBlue},
    };
    // Each pass makes one row with a button on either side. The rows stand at 90, -10, -110 and
    // -210 from the middle of the screen, so buttons 80 high have gaps of 20 between them.
    for (std::size_t i = 0; i < right.size(); ++i) {
        const double y = 90 - 100.0 * static_cast<double>(i);
        main.child(slidingButton(right[i].name, rectAt(vec2(1, 0.5), vec2(340, 80), vec2(-60, y)), vec2(520, 0),
                                 right[i].caption, right[i].bindings, right[i].color));
        main.child(slidingButton(left[i].name, rectAt(vec2(0, 0.5), vec2(340, 80), vec2(60, y)), vec2(-520, 0),
                                 left[i].caption, left[i].bindings, left[i].color));
    }
    // Placed inside the Main panel, so it is hidden with it; the gun store has a balance of its
    // own. Its text is the script's EarningText, "Canvas/Main/Coins/Balance".
    main.child(coinBar(MenuObj, "MainMenuScript"));
    main.child(buttonNode("ClassicMenu", rectAt(vec2(0.5, 0), vec2(260, 44), vec2(0, 20)), "Classic menu",
                          {binding(MenuObj, "SceneLoader", "LoadScene", "AltMainMenu")}, Grey, 22));
    return main;
}

Node settingsPanel(const std::vector<std::string>& qualityNames) {
    Node p("Settings");
    p.off().add(stretch());
    // The settings component sits on the panel itself, which is why the bindings below use
    // "Canvas/Settings" as their target. It gets the two sound switches and the quality toggles by
    // path, so the node names used further down must match these.
    p.add(component("GameSettingsManager",
                    {{"soundON", refTo("Canvas/Settings/Card/Sound/SoundOn")},
                     {"soundOFF", refTo("Canvas/Settings/Card/Sound/SoundOff")},
                     {"qualityToggles", [&] {
                          // The toggles are listed in the order of the quality levels, the same
                          // order whose index each toggle passes to SetQuality.
                          Value::Array a;
                          for (const std::string& q : qualityNames)
                              a.push_back(refTo("Canvas/Settings/Card/Quality/" + q, "Toggle"));
                          return Value(std::move(a));
                      }()}}));
    p.child(shade());
    Node card("Card");
    card.add(centred(760, 480, 0, 0)).add(image(Panel));
    card.child(labelAt("Title", rectAt(vec2(0.5, 1), vec2(700, 70), vec2(0, -20)), "Settings", 44));

    const std::string gsm = "Canvas/Settings";
    Node sound("Sound");
    sound.add(rectAt(vec2(0.5, 1), vec2(700, 70), vec2(0, -120)));
    sound.child(labelAt("Caption", rectAt(vec2(0, 0.5), vec2(220, 60), vec2(20, 0)), "Sound", 32, White, "Left"));
    // Sound on shows the switch that turns it off, and the other way round.
    sound.child(buttonNode("SoundOff", rectAt(vec2(1, 0.5), vec2(220, 60), vec2(-20, 0)), "On",
                           {binding(gsm, "GameSettingsManager", "Sound_On_OFF", 1)}, Green));
    // Both switches take up the same rect, so only one may be active at a time. This one starts
    // off, which leaves the switch captioned "On" showing; that one sends 1 and this one sends 0.
    sound.child(buttonNode("SoundOn", rectAt(vec2(1, 0.5), vec2(220, 60), vec2(-20, 0)), "Off",
                           {binding(gsm, "GameSettingsManager", "Sound_On_OFF", 0)}, Grey)
                    .off());
    card.child(std::move(sound));

    Node quality("Quality");
    quality.add(rectAt(vec2(0.5, 1), vec2(700, 130), vec2(0, -210))).add(component("ToggleGroup"));
    quality.child(labelAt("Caption", rectAt(vec2(0, 1), vec2(300, 50), vec2(20, 0)), "Quality", 32, White, "Left"));
    const std::string qPath = "Canvas/Settings/Card/Quality/";
    // Toggles are 150 wide and start 170 apart: at 20, 190, 360 and 530. The fourth ends at 680 in
    // a panel 700 wide, so four levels fill the row.
    for (std::size_t i = 0; i < qualityNames.size(); ++i) {
        const std::string& q = qualityNames[i];
        const double x = 20 + 170.0 * static_cast<double>(i);
        Node t(q);
        // A click does not set the quality directly. It flips the button's own Toggle, and the
        // Toggle calls SetQuality with this level's index when it turns on. All the toggles name
        // the same ToggleGroup, the one on their parent node.
        t.add(rectAt(vec2(0, 0), vec2(150, 60), vec2(x, 0)))
            .add(image(ButtonBlue))
            .add(button({binding(qPath + q, "Toggle", "Flip")}))
            .add(component("Toggle", {{"checkmark", refTo(qPath + q + "/Check")},
                                      {"group", refTo("Canvas/Settings/Card/Quality", "ToggleGroup")},
                                      {"onTurnOn", Value(Value::Array{binding(
                                                       gsm, "GameSettingsManager", "SetQuality", static_cast<int>(i))})}}));
        // The gold bar along the foot of the button is the Toggle's checkmark. It starts off on
        // every level, so the scene itself does not say which quality is in force.
        t.child(std::move(Node("Check").off().add(rectAt(vec2(0.5, 0), vec2(150, 8), vec2(0, 0))).add(image(Gold))));
        t.child(label("Label", q, 26));
        quality.child(std::move(t));
    }
    card.child(std::move(quality));

    card.child(buttonNode("OK", rectAt(vec2(0.5, 0), vec2(220, 70), vec2(-130, 30)), "OK",
                          {menuBinding("SettignsPanelFalse"), showPanel("Main")}, Green));
    // The two cancelling calls are listed ahead of the two that leave the panel. OK has only the
    // leaving part, with no call that applies anything, because the switches and toggles act as
    // they are pressed.
    card.child(buttonNode("Cancel", rectAt(vec2(0.5, 0), vec2(220, 70), vec2(130, 30)), "Cancel",
                          {binding(gsm, "GameSettingsManager", "CancelSettings"),
                           binding(gsm, "GameSettingsManager", "CancelControls"), menuBinding("SettignsPanelFalse"),
                           showPanel("Main")},
                          Grey));
    p.child(std::move(card));
    return p;
}

// Builds the whole store from the list: the window with its arrows, one page of figures and one
// thumbnail per gun, and the price with its button. It holds no store logic; every control calls
// GunSelection on the Menu object. The guns must be the same list in the same order as mainMenu
// uses for that component.
Node gunStorePanel(const std::vector<Gun>& guns) {
    const std::string store = "Canvas/GunStore";
    Node p("GunStore");
    p.off().add(stretch());
    // No shade: the showroom shows through, the stand in the window on the left.
    p.child(std::move(Node("Catch").add(stretch()).add(image("#0A0F1440", true))));
    p.child(labelAt("Title", rectAt(vec2(0.5, 1), vec2(700, 70), vec2(0, -20)), "Gun Store", 48));
    p.child(coinBar("", ""));

    // The stand: the turning model shows through this window onto the showroom.
    Node stand("Stand");
    stand.add(rectAt(vec2(0, 0.5), vec2(560, 400), vec2(60, 20))).add(image("#FFFFFF0C"));
    // The first gun's name is only the starting text, matching the one model that mainMenu
    // switches on. GunSelection is given this text as its GunName.
    stand.child(labelAt("Name", rectAt(vec2(0.5, 1), vec2(520, 60), vec2(0, -10)), guns[0].name, 38));
    stand.child(lockBadge());
    stand.child(buttonNode("Previous", rectAt(vec2(0, 0.5), vec2(60, 90), vec2(10, 0)), "<",
                           {binding(MenuObj, "GunSelection", "PreviousGun")}, Grey, 40));
    stand.child(buttonNode("Next", rectAt(vec2(1, 0.5), vec2(60, 90), vec2(-10, 0)), ">",
                           {binding(MenuObj, "GunSelection", "NextGun")}, Grey, 40));
    p.child(std::move(stand));

    Node card("Card");
    card.add(rectAt(vec2(1, 0.5), vec2(520, 400), vec2(-60, 20))).add(image(Panel));
    Node specs("Specifications");
    specs.add(rectAt(vec2(0.5, 1), vec2(480, 200), vec2(0, -20)));
    // One page per gun, all laid over the same area and all switched off, so showing a gun's
    // figures means switching on its page. The four lines start 44 apart, the last at 132 down,
    // and end at 172, inside the 200 of the parent.
    for (const Gun& g : guns) {
        Node figures(g.name);
        figures.off().add(stretch());
        for (std::size_t i = 0; i < g.stats.size(); ++i)
            figures.child(labelAt("Line" + std::to_string(i + 1),
                               rectAt(vec2(0, 1), vec2(480, 40), vec2(0, -44.0 * static_cast<double>(i))), g.stats[i],
                               28, White, "Left"));
        specs.child(std::move(figures));
    }
    card.child(std::move(specs));
    card.child(labelAt("PriceCaption", rectAt(vec2(0, 0), vec2(200, 50), vec2(20, 110)), "Price", 30, Pale, "Left"));
    card.child(labelAt("Price", rectAt(vec2(0, 0), vec2(200, 50), vec2(160, 110)), "0", 30, Gold, "Left"));
    // Buy and Select share one rect, so only one of them should be active at once. Buy starts off
    // and Select starts on; GunSelection receives both paths to switch between them.
    card.child(buttonNode("Buy", rectAt(vec2(0.5, 0), vec2(300, 70), vec2(0, 24)), "Buy",
                          {binding(MenuObj, "GunSelection", "ShowDialogs")}, Gold)
                   .off());
    card.child(buttonNode("Select", rectAt(vec2(0.5, 0), vec2(300, 70), vec2(0, 24)), "Select and Play",
                          {binding(MenuObj, "GunSelection", "Play")}, Green));
    p.child(std::move(card));

    // One thumbnail a gun, its highlight on the one shown.
    Node list("List");
    // Six columns of 180 with five gaps of 16 come to 1160, exactly the width of the list. If the
    // cell size, spacing or number of columns changes, this width has to change with it.
    list.add(rectAt(vec2(0.5, 0), vec2(1160, 90), vec2(0, 24), vec2(0.5, 0)))
        .add(component("PagedGrid", {{"columns", 6}, {"rows", 1}, {"cellSize", vec2(180, 80)}, {"spacing", vec2(16, 0)}}));
    for (std::size_t i = 0; i < guns.size(); ++i) {
        Node thumb(guns[i].name);
        // Every thumbnail is given the same rect at the corner of the list. Where it ends up is
        // left to the PagedGrid on the parent, so the order of adding is the order of the cells.
        thumb.add(rectAt(vec2(0, 1), vec2(180, 80), vec2(0, 0)))
            .add(image(ButtonBlue))
            .add(button({binding(MenuObj, "GunSelection", "SelectGun", static_cast<int>(i))}));
        thumb.child(std::move(Node("Glow").off().add(stretch(-4)).add(image("#D4A01760"))));
        thumb.child(label("Label", guns[i].name, 22));
        list.child(std::move(thumb));
    }
    p.child(std::move(list));
    // Undoes both halves of the "Guns" button: it goes back to the main panel and hides the
    // showroom. The showroom is a 3D object outside the canvas, so switching panels alone would
    // leave it showing.
    p.child(buttonNode("Back", rectAt(vec2(0, 1), vec2(160, 60), vec2(20, -20)), "Back",
                       {showPanel("Main"), binding(MenuObj, "ActiveSwitch", "Hide", refTo("Showroom"))}, Grey));

    return p;
}

// The gun store's not-enough-coins notice: a panel of its own beside the store, which the
// store's panel switching swaps in for the store.
Node notEnoughCoinsPanel() {
    // A direct child of the canvas and not of the store panel. Its OK button therefore has to
    // bring the store back with showPanel, after telling GunSelection that the notice was
    // dismissed.
    Node broke("NotEnoughCoins");
    broke.off().add(stretch());
    broke.child(shade());
    Node box("Box");
    box.add(centred(560, 240, 0, 0)).add(image(Panel));
    box.child(labelAt("Message", rectAt(vec2(0.5, 1), vec2(520, 120), vec2(0, -20)), "Not enough coins", 38));
    box.child(buttonNode("OK", rectAt(vec2(0.5, 0), vec2(200, 64), vec2(0, 24)), "OK",
                         {binding(MenuObj, "GunSelection", "No"), showPanel("GunStore")}, ButtonBlue));
    broke.child(std::move(box));
    return broke;
}

// Opened by the Privacy button, which calls the script's show operation and then switches panels;
// Close makes the matching two calls in the same order. Reading the policy passes the address as
// the binding's argument and leaves the panel open.
Node privacyPanel() {
    Node p("Privacy");
    p.off().add(stretch());
    p.child(shade());
    Node box("Box");
    box.add(centred(760, 380, 0, 0)).add(image(Panel));
    box.child(labelAt("Title", rectAt(vec2(0.5, 1), vec2(700, 60), vec2(0, -20)), "Privacy Policy", 40));
    box.child(labelAt("Body", rectAt(vec2(0.5, 1), vec2(680, 150), vec2(0, -90)),
                      "Townguard keeps your coins, progress and settings on this computer only. The policy says "
                      "what the advertising partners may collect.",
                      24, Pale, "TopLeft"));
    box.child(buttonNode("Read", rectAt(vec2(0.5, 0), vec2(280, 64), vec2(-160, 24)), "Read the policy",
                         {menuBinding("PrivacyPolicy", PrivacyUrl)}, ButtonBlue, 24));
    box.child(buttonNode("Close", rectAt(vec2(0.5, 0), vec2(280, 64), vec2(160, 24)), "Close",
                         {menuBinding("PrivacyPolicyHidePanel"), showPanel("Main")}, Grey, 24));
    p.child(std::move(box));
    return p;
}

// A yes-or-no pop-up whose answers run the given bindings.
Node confirmDialog(const std::string& name, const std::string& question, Value::Array yes, Value::Array no) {
    // The paths are built from the name, so the dialog has to be added straight under "Canvas".
    // The Yes and No buttons do not run the caller's bindings themselves: they call the
    // ConfirmDialog on this node, which holds those bindings as onYes and onNo.
    const std::string self = "Canvas/" + name;
    Node d(name);
    d.off().add(stretch());
    d.add(component("ConfirmDialog", {{"message", refTo(self + "/Box/Message", "Text")},
                                      {"onYes", Value(std::move(yes))},
                                      {"onNo", Value(std::move(no))}}));
    d.child(shade());
    Node box("Box");
    box.add(centred(560, 240, 0, 0)).add(image(Panel));
    box.child(labelAt("Message", rectAt(vec2(0.5, 1), vec2(520, 110), vec2(0, -20)), question, 36));
    box.child(buttonNode("Yes", rectAt(vec2(0.5, 0), vec2(200, 64), vec2(-120, 24)), "Yes",
                         {binding(self, "ConfirmDialog", "Yes")}, Red));
    box.child(buttonNode("No", rectAt(vec2(0.5, 0), vec2(200, 64), vec2(120, 24)), "No",
                         {binding(self, "ConfirmDialog", "No")}, ButtonBlue));
    d.child(std::move(box));
    return d;
}

// Both the shade, which is darker than that of the pop-ups, and the blocking of clicks keep the
// player from pressing anything else while the next scene is being prepared. It starts off, and
// screens refer to it as "Canvas/Loading".
Node loadingPanel(const std::string& name, const std::string& words) {
    Node p(name);
    p.off().add(stretch());
    p.child(std::move(Node("Shade").add(stretch()).add(image("#000000E0", true))));
    p.child(labelAt("Label", centred(900, 80, 0, 0), words, 40));
    return p;
}

// ---- the 3D views ---------------------------------------------------------------------------

Value meshRenderer(const std::string& mesh, const std::string& color = White, bool shadows = true) {
    // `mesh` is either one of the renderer's own shapes, such as "cube" or "cylinder", or the name
    // of a model from content/models. Both go into the same field.
    Value::Members m{{"mesh", mesh}, {"color", color}};
    if (!shadows) m.emplace_back("castShadows", false);
    return component("MeshRenderer", std::move(m));
}
Value transformOf(Value position, Value rotation = nullptr, Value scale = nullptr) {
    Value::Members t{{"position", std::move(position)}};
    if (!rotation.isNull()) t.emplace_back("rotation", std::move(rotation));
    if (!scale.isNull()) t.emplace_back("scale", std::move(scale));
    return Value::object(std::move(t));
}
// A shape of the renderer's own, placed, turned and sized.
Node shape(const std::string& name, const std::string& mesh, Value position, Value scale,
           const std::string& color, Value rotation = nullptr) {
    Node n(name);
    // Assigned directly because at() has no scale.
    n.transform = transformOf(std::move(position), std::move(rotation), std::move(scale));
    n.add(meshRenderer(mesh, color));
    return n;
}
Node light(const std::string& name, const std::string& type, Value position, Value rotation, double intensity,
           const std::string& color, const std::string& shadows, double range = 10) {
    Node n(name);
    n.transform = transformOf(std::move(position), std::move(rotation));
    Value::Members m{{"lightType", type}, {"intensity", intensity}, {"color", color}, {"shadows", shadows}};
    // A directional light has no reach, so the range is written only for the other types and the
    // argument is ignored for it.
    if (type != "Directional") m.emplace_back("range", range);
    n.add(component("Light", std::move(m)));
    return n;
}
Node camera(const std::string& name, bool mainCamera, Value position, Value rotation, double fov) {
    Node n(name);
    n.transform = transformOf(std::move(position), std::move(rotation));
    // The Camera must stay the first component added: menuBackdrop replaces components[0] to
    // change its settings, and with anything put ahead of it the wrong component would be
    // overwritten.
    n.add(component("Camera", {{"fieldOfView", fov}, {"clearFlags", "SolidColor"}, {"backgroundColor", Backdrop}}));
    if (mainCamera) n.tag = "MainCamera";
    return n;
}

// A gun made of the renderer's shapes, sized by its figures: longer for a longer range, a
// thicker barrel for a heavier hit. Used where the gun has no model of its own.
// A gun made of shapes, its muzzle towards +Z, in the look of its kind: a launcher's tube, a
// shotgun's heavy barrel and pump, a sidearm's slide and grip, or a rifle; the long guns grow
// with their range.
Node gunShape(const Gun& g) {
    Node gun("Shape");
    const char* const Metal = "#3C4046";
    const char* const Dark = "#2A2D31";
    const char* const Wood = "#5A4632";
    // Places a barrel by its two ends along z. The renderer's cylinder is 2 tall at scale 1 and
    // stands upright, hence half the length as the y scale and the quarter turn about x. A
    // sidearm's barrel from 0.28 to 0.38 gets its centre at 0.33 and a y scale of 0.05.
    auto barrel = [&](double bore, double from, double to, double y) {
        gun.child(shape("Barrel", "cylinder", vec3(0, y, (from + to) * 0.5), vec3(bore, (to - from) * 0.5, bore), Dark,
                        vec3(90, 0, 0)));
    };
    // Tested before the slot, so anything that fires a projectile looks like a launcher even if it
    // is carried in slot 1. Each special look returns early, and what remains below is the long
    // guns.
    if (g.launcher) {
        gun.child(shape("Tube", "cylinder", vec3(0, 0.62, 0), vec3(0.24, 0.8, 0.24), "#4B5320", vec3(90, 0, 0)));
        gun.child(shape("Sight", "cube", vec3(-0.14, 0.74, 0.15), vec3(0.06, 0.1, 0.22), Dark));
        gun.child(shape("Grip", "cube", vec3(0, 0.4, -0.15), vec3(0.1, 0.24, 0.1), Wood, vec3(-15, 0, 0)));
        gun.child(shape("FrontGrip", "cube", vec3(0, 0.42, 0.3), vec3(0.09, 0.2, 0.09), Dark));
        return gun;
    }
    if (g.slot == 1) {
        gun.child(shape("Slide", "cube", vec3(0, 0.62, 0.05), vec3(0.14, 0.16, 0.5), Metal));
        barrel(0.07, 0.28, 0.38, 0.64);
        gun.child(shape("Grip", "cube", vec3(0, 0.42, -0.12), vec3(0.12, 0.32, 0.15), Wood, vec3(-15, 0, 0)));
        gun.child(shape("Guard", "cube", vec3(0, 0.5, 0.05), vec3(0.04, 0.08, 0.16), Dark));
        return gun;
    }
    // Length grows by 0.012 for each metre of range but never falls below 1.1. Range 50 gives
    // exactly 1.1, shorter ranges also give 1.1, and range 100 gives 1.7. Every long gun's parts
    // are placed as fractions of this length, so they stay in proportion.
    const double length = std::max(1.1, 0.5 + g.range * 0.012);
    // A shotgun's bore is fixed, while a rifle's grows with its damage: 20 gives 0.09 and 40 gives
    // 0.12.
    const double bore = g.pellets > 1 ? 0.11 : 0.06 + g.damage * 0.0015;
    gun.child(shape("Body", "cube", vec3(0, 0.55, 0), vec3(0.16, 0.2, length * 0.4), Metal));
    // The body reaches 0.2 of the length forward of the centre, and the barrel starts at that same
    // point, so the two meet at any length.
    barrel(bore, length * 0.2, length * 0.62, 0.6);
    if (g.pellets > 1) gun.child(shape("Pump", "cube", vec3(0, 0.49, length * 0.36), vec3(0.13, 0.1, length * 0.2), Wood));
    gun.child(shape("Grip", "cube", vec3(0, 0.38, -length * 0.12), vec3(0.12, 0.26, 0.12), Wood, vec3(-15, 0, 0)));
    // Only guns holding more than six rounds get a visible clip; one with exactly six has none.
    if (g.clipSize > 6) gun.child(shape("Clip", "cube", vec3(0, 0.36, length * 0.08), vec3(0.09, 0.22, 0.1), Dark));
    gun.child(shape("Stock", "cube", vec3(0, 0.5, -length * 0.36), vec3(0.12, 0.22, length * 0.3), Wood));
    return gun;
}

// The showroom: the store's items on a lit stand, one shown at a time and turning, seen by a
// camera that puts the stand in the left half of the screen, behind the store's window onto it.
Node showroom(const std::string& group, std::vector<Node> items, double distance, double height, double standSize,
              bool active) {
    Node room("Showroom");
    if (!active) room.off();
    room.at(vec3(0, -100, 0));  // out of the way of anything else the scene shows
    // The stand shows a little left of the screen's middle: the camera stands off to its right.
    room.child(camera("Camera", true, vec3(distance * 0.5, height, -distance), vec3(12, -8, 0), 40));
    room.child(light("Key", "Directional", vec3(0, 5, 0), vec3(45, -30, 0), 1.2, "#FFF4E0", "Soft"));
    room.child(light("Rim", "Point", vec3(-2, 3, 2.5), vec3(0, 0, 0), 2.0, "#A0C4FF", "None", 12));
    // The cylinder is 2 tall at scale 1, so a y scale of 0.05 around a centre at 0.05 makes the
    // stand reach from 0 to 0.1. standItem puts its items at 0.1 for that reason, and the two must
    // change together.
    room.child(shape("Stand", "cylinder", vec3(0, 0.05, 0), vec3(standSize, 0.05, standSize), "#6E7781"));
    room.child(shape("Floor", "plane", vec3(0, 0, 0), vec3(3 * standSize / 2, 1, 3 * standSize / 2), "#2C3540"));
    // The group's name is part of each item's path, such as "Showroom/GunModels/" and the gun's
    // name. The callers write the same word once here and once in their references.
    Node list(group);
    for (Node& item : items) list.child(std::move(item));
    room.child(std::move(list));
    return room;
}

// The vehicle stand's width, and the model of `name` sized and placed to stand on it: its foot
// on the stand's top, the middle of its footprint over the stand's centre (where it turns), and
// the whole footprint inside the stand's rim as it turns, whatever size the model was made at.
const double VehicleStand = 4.4;
Node fittedModel(const std::string& content, const std::string& name, const std::string& color, double radius) {
    std::string error;
    const std::shared_ptr<tg::Model> model = tg::loadModelFile(content + "/models/" + name + ".glb", name, error);
    if (!model) throw Failure{"model \"" + name + "\": " + error};
    const tg::Bounds& b = model->bounds;
    const glm::vec3 size = b.max - b.min;
    // Half the diagonal of the footprint, the furthest any corner gets from the centre while the
    // model turns. Height plays no part, so a tall model is not made smaller to fit.
    const double reach = 0.5 * std::hypot(size.x, size.z);
    // Stops before the division below when there is no footprint. Written as a negated test so
    // that a reach that is not a number is refused as well as one of zero.
    if (b.empty || !(reach > 0)) throw Failure{"model \"" + name + "\" has nothing to stand on a stand"};
    // A footprint of 3 by 4 has a reach of 2.5; with the vehicle store's radius of 2.1 the scale
    // is 0.84, and the corners then turn on a circle of exactly 2.1. Small models are enlarged by
    // the same rule.
    const double k = radius / reach;
    const glm::vec3 mid = b.center();
    Node looks("Model");
    // The offsets are multiplied by the scale because the position applies after scaling. If the
    // lowest point is at -0.5 and the scale is 0.84, the model is raised by 0.42 and its foot
    // comes to rest at 0.
    looks.transform = transformOf(vec3(-mid.x * k, -b.min.y * k, -mid.z * k), nullptr, vec3(k, k, k));
    looks.add(meshRenderer(name, color));
    return looks;
}

// One store item on the stand: off until the store shows it, turning 30 degrees a second.
Node standItem(const std::string& name, Node looks) {
    Node item(name);
    // Every item starts off, so the caller has to switch one on; both stores do it with
    // items.front().active. The turning is on this outer node and the model is its child, so the
    // item spins about the stand's centre and not about the model's own origin.
    item.off().at(vec3(0, 0.1, 0));
    item.add(component("ObjectRotation", {{"speed", 30}, {"y", true}}));
    item.child(std::move(looks));
    return item;
}

// The main menu's view of the town (art's MenuBackdrop template, its own camera put away), with
// lamps on the square that flicker, two banners that swing, a helicopter crossing overhead, and
// the camera turning round it all.
Node menuBackdrop() {
    Node town("Backdrop");
    Node centre("Centre");
    centre.at(vec3(0, 0, 0));
    town.child(std::move(centre));
    Node cam = camera("Camera", false, vec3(0, 62, -120), vec3(24, 0, 0), 50);
    // Replaces the component that camera() made. Leaving out clearFlags and backgroundColor drops
    // the flat colour so that the sky is drawn, and the far clip is set to 600. The field of view
    // has to be repeated because the old fields are gone.
    cam.components[0] = component("Camera", {{"fieldOfView", 50}, {"farClip", 600}});  // the sky behind
    cam.add(component("MovementCamera", {{"target", refTo("Backdrop/Centre")}, {"speedMove", 0.5}}));
    town.child(std::move(cam));
    // The town itself, as art made it for the menu, with its own camera put away for the turning one.
    Node placed("Town");
    // With a template name set, value() writes only the name, the template and the overrides, so
    // anything else put on this node, a position for example, would not reach the scene.
    placed.templateName = "MenuBackdrop";
    placed.overrides = Value::object({{"Backdrop Camera/GameObject.active", false}});
    town.child(std::move(placed));
    // Lamps round the square; their lights flicker out of step.
    Node lamps("Lamps");
    const double lampSpots[][2] = {{-9, 9}, {9, 9}, {-9, -9}, {9, -9}};
    for (int i = 0; i < 4; ++i) {
        Node lamp("Lamp" + std::to_string(i + 1));
        // One lamp at each corner of an 18 by 18 square around the centre. The post is centred at
        // 2.5 with a y scale of 2.5, so it stands from 0 to 5, and the bulb's centre is just above
        // its top at 5.1.
        lamp.at(vec3(lampSpots[i][0], 0, lampSpots[i][1]));
        // A post of the renderer's own shapes: the menu is the first thing a player waits for, and
        // a model file more would be read before its first frame.
        lamp.child(shape("Post", "cylinder", vec3(0, 2.5, 0), vec3(0.25, 2.5, 0.25), "#30343A"));
        lamp.child(shape("Bulb", "sphere", vec3(0, 5.1, 0), vec3(0.7, 0.7, 0.7), "#FFE7B0"));
        Node glow("Glow");
        glow.at(vec3(0, 4.5, 0));
        glow.add(component("Light", {{"lightType", "Point"}, {"color", "#FFD59A"}, {"intensity", 1.5}, {"range", 9}}));
        glow.add(component("Lightflicker", {{"minFlickerIntensity", 0.8}, {"maxFlickerIntensity", 2.2}}));
        lamp.child(std::move(glow));
        lamps.child(std::move(lamp));
    }
    town.child(std::move(lamps));
    // Shop signs on their brackets, swinging a little.
    Node signs("Signs");
    const double signSpots[][3] = {{-12, 4, 0}, {12, 4, 0}};
    for (int i = 0; i < 2; ++i) {
        Node bracket("Sign" + std::to_string(i + 1));
        bracket.at(vec3(signSpots[i][0], signSpots[i][1], signSpots[i][2]));
        // The board is 1.2 high and hangs 0.6 below the bracket's node, so its upper edge is level
        // with the bracket. The second sign gets a delay of 0.4 and the first none, which keeps
        // the pair from swinging together.
        Node board = shape("Board", "cube", vec3(0, -0.6, 0), vec3(0.1, 1.2, 2.0), i == 0 ? "#B03A2E" : "#2E86C1");
        board.add(component("HorizontalRotation", {{"axis", "x"},
                                                   {"value", 12},
                                                   {"time", 1.6},
                                                   {"delay", 0.4 * i},
                                                   {"easeType", "easeInOutSine"}}));
        bracket.child(std::move(board));
        signs.child(std::move(bracket));
    }
    town.child(std::move(signs));
    // A helicopter crossing the town, there and back, its rotor spinning.
    Node heli("Helicopter");
    // The same flight ends are written more than once: this starting place, the tween's from and
    // to, and the controller's From and To. They have to agree, or the helicopter would jump at
    // the start or its components would work with different paths.
    heli.at(vec3(-90, 40, 10));
    heli.add(component("TweenPosition", {{"from", vec3(-90, 40, 10)},
                                         {"to", vec3(90, 44, -10)},
                                         {"duration", 16},
                                         {"style", "PingPong"},
                                         {"ease", "easeInOutSine"},
                                         {"ignoreTimeScale", false}}));
    heli.add(component("HelicopterController", {{"From", vec3(-90, 40, 10)}, {"To", vec3(90, 44, -10)}}));
    heli.child(shape("Body", "capsule", vec3(0, 0, 0), vec3(3.2, 2.8, 3.6), "#2F3B2F", vec3(90, 0, 0)));
    heli.child(shape("Tail", "cube", vec3(0, 0.6, -6.4), vec3(0.5, 0.5, 6.0), "#2F3B2F"));
    Node rotor = shape("Rotor", "cube", vec3(0, 2.2, 0), vec3(14, 0.1, 0.6), "#1C1C1C");
    rotor.add(component("ObjectRotation", {{"speed", 720}, {"y", true}}));
    heli.child(std::move(rotor));
    town.child(std::move(heli));
    return town;
}

Value mainMenu(const std::vector<Gun>& guns, const std::vector<std::string>& qualityNames, const std::string& content) {
    Node menu(MenuObj);
    // These paths go down through the slots to the buttons themselves, "RateUsSlot/RateUs" and so
    // on, since the slot is only a holder. The names come from the entry lists in mainPanel.
    menu.add(component("MainMenuScript",
                       {{"rateusbutton", refTo("Canvas/Main/RateUsSlot/RateUs")},
                        {"moreapp", refTo("Canvas/Main/MoreAppsSlot/MoreApps")},
                        {"privacypolicybutton", refTo("Canvas/Main/PrivacySlot/Privacy")},
                        {"playbutton", refTo("Canvas/Main/PlaySlot/Play")},
                        {"quitbutton", refTo("Canvas/Main/QuitSlot/Quit")},
                        {"UIMenu", Value(Value::Array{refTo("Canvas/Main"), refTo("Canvas/Settings"),
                                                      refTo("Canvas/GunStore"), refTo("Canvas/Privacy"),
                                                      refTo("Canvas/Loading")})},
                        {"EarningText", refTo("Canvas/Main/Coins/Balance", "Text")}}));
    // Takes paths relative to "Canvas/Main" and refers to the UiRect of each, because the rect's
    // position is what slides. The references name the inner buttons; pointing at the slots would
    // move the final places instead.
    auto slideRefs = [](std::initializer_list<const char*> names) {
        Value::Array a;
        for (const char* n : names) a.push_back(refTo(std::string("Canvas/Main/") + n, "UiRect"));
        return Value(std::move(a));
    };
    menu.add(component("MainMenuAnimationHolder",
                       {{"objects_Right", slideRefs({"PlaySlot/Play", "GunsSlot/Guns", "ModesSlot/Modes", "QuitSlot/Quit"})},
                        {"objects_Left", slideRefs({"SettingsSlot/Settings", "RateUsSlot/RateUs",
                                                    "MoreAppsSlot/MoreApps", "PrivacySlot/Privacy"})},
                        {"headerObjects", slideRefs({"Header/Title"})}}));
    // Five lists that run side by side: entry i of each belongs to gun i, as does the SelectGun
    // argument of thumbnail i. They are filled in one loop so that they cannot get out of step.
    Value::Array gunModels, specs, glows, prices, names;
    for (const Gun& g : guns) {
        gunModels.push_back(refTo("Showroom/GunModels/" + g.name));
        specs.push_back(refTo("Canvas/GunStore/Card/Specifications/" + g.name));
        glows.push_back(refTo("Canvas/GunStore/List/" + g.name + "/Glow"));
        prices.push_back(g.price);
        names.push_back(g.name);
    }
    menu.add(component("GunSelection", {{"totalEarningTxt", refTo("Canvas/GunStore/Coins/Balance", "Text")},
                                        {"GunPrice", refTo("Canvas/GunStore/Card/Price", "Text")},
                                        {"insuficientCash", refTo("Canvas/NotEnoughCoins")},
                                        {"loadingpanel", refTo("Canvas/Loading")},
                                        {"weaponselection", refTo("Canvas/GunStore")},
                                        {"MainMenu", refTo("Canvas/Main")},
                                        {"playButton", refTo("Canvas/GunStore/Card/Select")},
                                        {"Lock", refTo("Canvas/GunStore/Stand/Lock")},
                                        {"BuyButton", refTo("Canvas/GunStore/Card/Buy")},
                                        {"GunsList", Value(std::move(gunModels))},
                                        {"GunsPrice", Value(std::move(prices))},
                                        {"Specifications", Value(std::move(specs))},
                                        {"Glow", Value(std::move(glows))},
                                        {"GunName", refTo("Canvas/GunStore/Stand/Name", "Text")},
                                        {"GunsName", Value(std::move(names))}}));
    // Both components have no fields here, but buttons depend on them being on this object: Game
    // Modes and Classic menu call its SceneLoader, and opening or leaving the gun store calls its
    // ActiveSwitch.
    menu.add(component("SceneLoader"));
    menu.add(component("ActiveSwitch"));

    // No backdrop image, because it would cover the view of the town and the showroom that are
    // drawn behind the interface. The back buttons are those that close or leave the panels,
    // ending with Quit on the main panel.
    Node c = canvas(false, "Canvas/Main/PlaySlot/Play",
                    {refTo("Canvas/NotEnoughCoins/Box/OK", "Button"),
                     refTo("Canvas/Settings/Card/Cancel", "Button"), refTo("Canvas/GunStore/Back", "Button"),
                     refTo("Canvas/Privacy/Box/Close", "Button"), refTo("Canvas/Main/QuitSlot/Quit", "Button")},
                    // Asked whether to quit, Return right away must not quit.
                    {refTo("Canvas/ExitDialog/Box/No", "Button")});
    c.child(mainPanel());
    c.child(settingsPanel(qualityNames));
    c.child(gunStorePanel(guns));
    c.child(notEnoughCoinsPanel());
    c.child(privacyPanel());
    // Added after the panels so that it covers whichever one was open. The exit dialog comes after
    // it and the focus frame last of all.
    c.child(loadingPanel("Loading", "Heading into town..."));
    c.child(confirmDialog("ExitDialog", "Quit Townguard?", {menuBinding("YesQuit")}, {menuBinding("NoQuit")}));
    c.child(focusFrame());

    std::vector<Node> items;
    for (const Gun& g : guns) {
        // The gun's own model where content/models has one, else one made of shapes.
        Node looks("Model");
        // A gun's model file is used at its own size and only raised by 0.6, without the fitting
        // that vehicles get. When there is no such file, the whole node is replaced by the one
        // gunShape builds, so its name becomes "Shape".
        if (std::filesystem::exists(content + "/models/" + g.model + ".glb")) {
            looks.at(vec3(0, 0.6, 0)).add(meshRenderer(g.model));
        } else {
            looks = gunShape(g);
        }
        items.push_back(standItem(g.name, std::move(looks)));
    }
    // standItem made them all inactive, so this leaves exactly one on the stand. It is the gun
    // whose name the store's window starts with, and readGuns has made sure there is one.
    items.front().active = true;
    // The showroom starts switched off, so its main camera and lights take no part until the Gun
    // Store button shows it. The menu opens on the view from menuBackdrop's camera.
    return scene("The main menu: play, the gun store, settings, links and quitting, over a view of the town. Written "
                 "by townguard-frontgen.",
                 {std::move(menu), adsFacade(), menuBackdrop(), showroom("GunModels", std::move(items), 5.0, 1.7, 2.0, false),
                  std::move(c)});
}

// ---- LevelSelection --------------------------------------------------------------------------

constexpr int LevelsPerMission = 15;
// A locked level's button: well darker than an open one, and see-through.
const char* const LockedTint = "#6E6E6E99";

// "LOCKED" across the foot of a level button, as the stores' badge says it.
Node levelLockBadge() {
    // Unlike the stores' badge this one starts switched on, because every level is written as
    // locked.
    Node badge("Lock");
    badge.add(rectAt(vec2(0.5, 0), vec2(150, 24), vec2(0, 4))).add(image("#0A0F14C0"));
    badge.child(label("Label", "LOCKED", 17, Gold));
    return badge;
}

Value levelSelection() {
    const std::string screen = "Screen";
    // These lists collect the references while the nodes are being built, in step with the
    // bindings: position m stands for the mission SelectMission is called with, and position l
    // within it for the level LoadLevel is called with.
    Value::Array missionButtons, missionHovers, levelPanels;
    Value::Array levelButtons[2], levelHovers[2];
    Node c = canvas(true, "Canvas/Play", {refTo("Canvas/Back", "Button")});
    c.child(labelAt("Title", rectAt(vec2(0.5, 1), vec2(700, 70), vec2(0, -20)), "Select Mission", 48));
    c.child(coinBar(screen, "LevelSelection"));
    const char* captions[2] = {"Mission 1: Criminals", "Mission 2: Terrorists"};
    for (int m = 0; m < 2; ++m) {
        const std::string name = "Mission" + std::to_string(m + 1);
        Node b = buttonNode(name, centred(460, 80, m == 0 ? -250 : 250, 210), captions[m],
                            {binding(screen, "LevelSelection", "SelectMission", m)});
        // The gold line hangs below the button: its lower edge is 14 under the button's, and at 8
        // high it leaves a gap of 6. It starts off, and the screen's component gets it through
        // MissionHover.
        b.child(std::move(Node("Hover").off().add(rectAt(vec2(0.5, 0), vec2(460, 8), vec2(0, -14))).add(image(Gold))));
        c.child(std::move(b));
        missionButtons.push_back(refTo("Canvas/" + name, "Button"));
        missionHovers.push_back(refTo("Canvas/" + name + "/Hover"));

        const std::string panel = name + "Levels";
        Node levels(panel);
        // Both missions' panels have the same rect and both start off, so neither grid shows until
        // the screen's component turns one on.
        levels.off().add(centred(1000, 340, 0, -20)).add(image("#00000040"));
        Node grid("Grid");
        // The size is worked out from the cells: five of 180 with four gaps of 20 make 980, and
        // three of 96 with two gaps of 16 make 320. That leaves 10 on every side within the 1000
        // by 340 panel. Five columns by three rows also has to equal LevelsPerMission for the page
        // to be exactly full.
        grid.add(rectAt(vec2(0.5, 0.5), vec2(5 * 180 + 4 * 20, 3 * 96 + 2 * 16), vec2(0, 0)))
            .add(component("PagedGrid",
                           {{"columns", 5}, {"rows", 3}, {"cellSize", vec2(180, 96)}, {"spacing", vec2(20, 16)}}));
        for (int l = 0; l < LevelsPerMission; ++l) {
            // Names and captions count from 1 while the argument of LoadLevel counts from 0: the
            // button captioned "15" passes 14.
            const std::string level = "Level" + std::to_string(l + 1);
            const std::string path = "Canvas/" + panel + "/Grid/" + level;
            Node lb(level);
            // Every level starts locked: dimmed, with its badge; the screen opens the ones the
            // mission's counter reaches.
            lb.add(rectAt(vec2(0, 1), vec2(180, 96), vec2(0, 0)))
                .add(image(ButtonBlue))
                .add(button({binding(screen, "LevelSelection", "LoadLevel", l)}, false, LockedTint));
            lb.child(std::move(Node("Hover").off().add(stretch(-5)).add(image("#D4A01770"))));
            lb.child(label("Label", std::to_string(l + 1), 40));
            lb.child(levelLockBadge());
            grid.child(std::move(lb));
            levelButtons[m].push_back(refTo(path, "Button"));
            levelHovers[m].push_back(refTo(path + "/Hover"));
        }
        levels.child(std::move(grid));
        c.child(std::move(levels));
        levelPanels.push_back(refTo("Canvas/" + panel));
    }
    // Passes the screen's own object as the argument of Play. It is also the button that has the
    // focus when the screen opens.
    c.child(buttonNode("Play", rectAt(vec2(0.5, 0), vec2(300, 80), vec2(0, 30)), "Play",
                       {binding(screen, "LevelSelection", "Play", refTo(screen))}, Green, 34));
    c.child(buttonNode("Back", rectAt(vec2(0, 1), vec2(160, 60), vec2(20, -20)), "Back",
                       {binding(screen, "LevelSelection", "BackButton")}, Grey));
    c.child(loadingPanel("Loading", "Back to the main menu..."));
    c.child(focusFrame());

    Node s(screen);
    // The per-mission lists go into separately named fields, so element 0 of each array here is
    // Mission1 and element 1 is Mission2. Adding a third mission would need new fields as well as
    // a longer loop.
    s.add(component("LevelSelection", {{"loading", refTo("Canvas/Loading")},
                                        {"Mission1levelsHolder", Value(levelButtons[0])},
                                        {"Mission2levelsHolder", Value(levelButtons[1])},
                                        {"Mission1levelsHover", Value(levelHovers[0])},
                                        {"Mission2levelsHover", Value(levelHovers[1])},
                                        {"MissionHolder", Value(missionButtons)},
                                        {"MissionHover", Value(missionHovers)},
                                        {"LevelObjHolder", Value(levelPanels)},
                                        {"Mission1", "Mission1"},
                                        {"Mission2", "Mission2"},
                                        {"EarningText", refTo("Canvas/Coins/Balance", "Text")}}));
    s.add(component("SceneLoader"));
    return scene("Mission and level selection: both missions and their fifteen levels. Written by townguard-frontgen.",
                 {std::move(s), adsFacade(), std::move(c)});
}

// ---- ModeSelection ---------------------------------------------------------------------------

Value modeSelection() {
    const std::string modes = "Modes";
    // The back key belongs to the screen itself: it opens and closes the exit dialog.
    Node c = canvas(true, "Canvas/Training", {}, {refTo("Canvas/ExitDialog/Box/No", "Button")});
    c.child(labelAt("Title", rectAt(vec2(0.5, 1), vec2(800, 70), vec2(0, -30)), "Choose a Mode", 48));
    Node training = buttonNode("Training", centred(420, 160, -240, 40), "Training",
                               {binding(modes, "ModeSelection", "TrainingMode")}, ButtonBlue, 40);
    training.child(labelAt("Hint", rectAt(vec2(0.5, 0), vec2(400, 40), vec2(0, 10)), "Pick a vehicle, then a level",
                           20, Pale));
    c.child(std::move(training));
    Node carrier = buttonNode("Carrier", centred(420, 160, 240, 40), "Carrier",
                              {binding(modes, "ModeSelection", "CarrierMode")}, Green, 40);
    carrier.child(labelAt("Hint", rectAt(vec2(0.5, 0), vec2(400, 40), vec2(0, 10)), "Straight to the missions", 20,
                          Pale));
    c.child(std::move(carrier));
    c.child(buttonNode("MoreApps", rectAt(vec2(0.5, 0), vec2(240, 56), vec2(-270, 40)), "More Games",
                       {binding(modes, "ModeSelection", "MoreApps", MoreAppsUrl)}, Grey, 22));
    c.child(buttonNode("RateUs", rectAt(vec2(0.5, 0), vec2(240, 56), vec2(0, 40)), "Rate Us",
                       {binding(modes, "ModeSelection", "Rateus", "market://details?id=com.townguard.game")}, Grey,
                       22));
    c.child(buttonNode("Privacy", rectAt(vec2(0.5, 0), vec2(240, 56), vec2(270, 40)), "Privacy Policy",
                       {binding(modes, "ModeSelection", "PrivacyPolicy", PrivacyUrl)}, Grey, 22));
    c.child(buttonNode("Back", rectAt(vec2(0, 1), vec2(160, 60), vec2(20, -20)), "Back",
                       {binding(modes, "SceneLoader", "LoadScene", "MainMenu")}, Grey));
    // Put together by hand and not with confirmDialog, because Yes and No call ModeSelection
    // directly and that component is given the dialog to open and close. The path to the No button
    // must stay as the canvas's panelFocus spells it, so that the safer answer has the focus when
    // the dialog opens.
    Node exit("ExitDialog");
    exit.off().add(stretch());
    exit.child(shade());
    Node box("Box");
    box.add(centred(560, 240, 0, 0)).add(image(Panel));
    box.child(labelAt("Message", rectAt(vec2(0.5, 1), vec2(520, 110), vec2(0, -20)), "Quit Townguard?", 36));
    box.child(buttonNode("Yes", rectAt(vec2(0.5, 0), vec2(200, 64), vec2(-120, 24)), "Yes",
                         {binding(modes, "ModeSelection", "YesExit")}, Red));
    box.child(buttonNode("No", rectAt(vec2(0.5, 0), vec2(200, 64), vec2(120, 24)), "No",
                         {binding(modes, "ModeSelection", "NoExit")}, ButtonBlue));
    exit.child(std::move(box));
    c.child(std::move(exit));
    c.child(loadingPanel("Loading", "Loading..."));
    c.child(focusFrame());
    Node m(modes);
    m.add(component("ModeSelection", {{"loading", refTo("Canvas/Loading")}, {"exitDlg", refTo("Canvas/ExitDialog")}}));
    // The Back button calls SceneLoader on this same object to return to the main menu, so the
    // component has to be here even though it has no fields.
    m.add(component("SceneLoader"));
    return scene("Mode selection: training goes through the vehicle store, carrier straight to the levels. Written by "
                 "townguard-frontgen.",
                 {std::move(m), adsFacade(), std::move(c)});
}

// ---- VehicleSelection ------------------------------------------------------------------------

Value vehicleSelection(const std::vector<Vehicle>& vehicles, const std::string& content) {
    const std::string store = "Store";
    Node c = canvas(false, "Canvas/Card/Play", {refTo("Canvas/Back", "Button")});
    c.child(labelAt("Title", rectAt(vec2(0.5, 1), vec2(800, 70), vec2(0, -20)), "Choose Your Vehicle", 48));
    // Only the balance is shown; there is no free-coins button in this store. The text is at
    // "Canvas/Coins/Balance", since the bar is added straight to the canvas.
    c.child(coinBar("", ""));
    Node stand("Stand");
    stand.add(rectAt(vec2(0, 0.5), vec2(600, 420), vec2(50, 0))).add(image("#FFFFFF0C"));
    stand.child(lockBadge());
    stand.child(buttonNode("Previous", rectAt(vec2(0, 0.5), vec2(60, 90), vec2(10, 0)), "<",
                           {binding(store, "VehicleSelection", "PreviousVehicle")}, Grey, 40));
    stand.child(buttonNode("Next", rectAt(vec2(1, 0.5), vec2(60, 90), vec2(-10, 0)), ">",
                           {binding(store, "VehicleSelection", "NextVehicle")}, Grey, 40));
    c.child(std::move(stand));
    Node card("Card");
    card.add(rectAt(vec2(1, 0.5), vec2(520, 420), vec2(-50, 0))).add(image(Panel));
    card.child(labelAt("Name", rectAt(vec2(0.5, 1), vec2(480, 60), vec2(0, -20)), vehicles[0].name, 38));
    // The figures and the price are written empty, with references to both texts given to
    // VehicleSelection. The guns differ here: their figures are written out in full, one page for
    // each gun.
    card.child(labelAt("Stats", rectAt(vec2(0.5, 1), vec2(480, 170), vec2(0, -90)), "", 26, Pale, "TopLeft"));
    card.child(labelAt("PriceCaption", rectAt(vec2(0, 0), vec2(200, 50), vec2(20, 120)), "Price", 30, Pale, "Left"));
    card.child(labelAt("Price", rectAt(vec2(0, 0), vec2(240, 50), vec2(160, 120)), "", 30, Gold, "Left"));
    card.child(buttonNode("Play", rectAt(vec2(0.5, 0), vec2(320, 70), vec2(0, 30)), "Play",
                          {binding(store, "VehicleSelection", "Play")}, Green));
    c.child(std::move(card));
    c.child(buttonNode("Back", rectAt(vec2(0, 1), vec2(160, 60), vec2(20, -20)), "Back",
                       {binding(store, "SceneLoader", "LoadScene", "Selection")}, Grey));
    // Has no shade and no button, unlike the gun store's notice, so it does not block the screen
    // behind it.
    Node broke("NotEnoughCoins");
    broke.off().add(stretch());
    Node box("Box");  // the first child: the part that is shaken
    box.add(centred(560, 200, 0, 0)).add(image(Panel));
    box.child(labelAt("Message", stretch(), "Not enough coins", 40));
    broke.child(std::move(box));
    c.child(std::move(broke));
    c.child(focusFrame());

    // Side-by-side lists again: entry i of the models, the prices and the records is vehicle i.
    // The price is also inside the record, and both come from the same field of Vehicle.
    Value::Array list, prices, infos;
    std::vector<Node> items;
    for (const Vehicle& v : vehicles) {
        list.push_back(refTo("Showroom/VehicleModels/" + v.name));
        prices.push_back(v.price);
        infos.push_back(v.info);
        // The stand is 4.4 wide, so its radius is 2.2, and taking off 0.1 keeps a thin rim visible
        // round a turning vehicle.
        items.push_back(standItem(v.name, fittedModel(content, v.model, v.color, VehicleStand / 2 - 0.1)));
    }
    Node s(store);
    s.add(component("VehicleSelection", {{"totalEarningTxt", refTo("Canvas/Coins/Balance", "Text")},
                                          {"vehiclePrice", refTo("Canvas/Card/Price", "Text")},
                                          {"playButton", refTo("Canvas/Card/Play")},
                                          {"insuficientCash", refTo("Canvas/NotEnoughCoins")},
                                          {"leftButton", refTo("Canvas/Stand/Previous", "Button")},
                                          {"rightButton", refTo("Canvas/Stand/Next", "Button")},
                                          {"vehicleList", Value(std::move(list))},
                                          {"vehiclesPrice", Value(std::move(prices))},
                                          {"vehicles", Value(std::move(infos))},
                                          {"vehicleName", refTo("Canvas/Card/Name", "Text")},
                                          {"vehicleStats", refTo("Canvas/Card/Stats", "Text")},
                                          {"lockBadge", refTo("Canvas/Stand/Lock")},
                                          {"playCaption", refTo("Canvas/Card/Play/Label", "Text")}}));
    s.add(component("SceneLoader"));
    items.front().active = true;  // the first vehicle shows until the player browses
    // Active from the start, since the stand is what this screen is for and no button opens it.
    // The camera is set further back and higher than for guns because the stand is more than twice
    // as wide.
    Node room = showroom("VehicleModels", std::move(items), 10.5, 3.6, VehicleStand, true);
    return scene("The vehicle store. Written by townguard-frontgen.", {std::move(s), adsFacade(), std::move(room), std::move(c)});
}

// ---- AltMainMenu -----------------------------------------------------------------------------

Value altMainMenu() {
    const std::string menu = "Menu";
    Node c = canvas(true, "Canvas/Play", {}, {refTo("Canvas/DialogExit/Box/No", "Button")});
    c.child(labelAt("GameName", rectAt(vec2(0.5, 1), vec2(900, 110), vec2(0, -40)), "TOWNGUARD", 84));
    c.child(labelAt("Emblem", centred(600, 50, 0, 150), "Classic menu", 28, Pale));
    // The names serve as object names and captions; the operations in the next list match them by
    // position. They are kept apart because they are not all the same: "Feedback" calls
    // "FeedBack".
    const char* names[] = {"Play", "Continue", "Feedback", "Exit"};
    const char* ops[] = {"Play", "Continue", "FeedBack", "Exit"};
    // The four buttons are centred at 60, -36, -132 and -228; at 76 high they have gaps of 20.
    for (int i = 0; i < 4; ++i)
        c.child(buttonNode(names[i], centred(360, 76, 0, 60 - 96.0 * i), names[i],
                           {binding(menu, "MainMenu", ops[i])}, i == 3 ? Red : i == 0 ? Green : ButtonBlue));
    // Another dialog made by hand, for the same reason as in mode selection: the answers go to
    // this screen's MainMenu component. Its name here is "DialogExit", not "ExitDialog", and the
    // references above and below use that form.
    Node exit("DialogExit");
    exit.off().add(stretch());
    exit.child(shade());
    Node box("Box");
    box.add(centred(560, 240, 0, 0)).add(image(Panel));
    box.child(labelAt("Message", rectAt(vec2(0.5, 1), vec2(520, 110), vec2(0, -20)), "Quit Townguard?", 36));
    box.child(buttonNode("Yes", rectAt(vec2(0.5, 0), vec2(200, 64), vec2(-120, 24)), "Yes",
                         {binding(menu, "MainMenu", "ButtonYes")}, Red));
    box.child(buttonNode("No", rectAt(vec2(0.5, 0), vec2(200, 64), vec2(120, 24)), "No",
                         {binding(menu, "MainMenu", "ButtonNo")}, ButtonBlue));
    exit.child(std::move(box));
    c.child(std::move(exit));
    c.child(focusFrame());
    Node m(menu);
    m.add(component("MainMenu", {{"dialogexit", refTo("Canvas/DialogExit")},
                                 {"play", refTo("Canvas/Play")},
                                 {"ContinueBtn", refTo("Canvas/Continue")},
                                 {"feedback", refTo("Canvas/Feedback")},
                                 {"exitbt", refTo("Canvas/Exit")},
                                 {"playerobj1", refTo("Canvas/Emblem")},
                                 {"buttonSound", "CoinTick"},
                                 {"gamename", refTo("Canvas/GameName", "Text")}}));
    // Set not to play by itself when the scene starts. The sound's name is given separately, in
    // the MainMenu component's buttonSound field.
    m.add(component("AudioSource", {{"playOnAwake", false}}));
    return scene("The classic main menu: play and continue go on to the next scene of the build (mode selection). "
                 "Written by townguard-frontgen.",
                 {std::move(m), adsFacade(), std::move(c)});
}

// Returns the names in file order, and that order is the index each toggle hands to SetQuality.
// The names also become object names and captions in the settings panel, so they must be unique
// and free of slashes.
std::vector<std::string> qualityNames(const std::string& path) {
    std::vector<std::string> names;
    const Value doc = readJson(path);
    const Value& levels = need(doc, "levels", path);
    if (!levels.isArray()) throw Failure{path + ": \"levels\" must be a list"};
    for (const Value& l : levels.asArray()) names.push_back(str(l, "name", path));
    if (names.empty()) throw Failure{path + ": no quality levels"};
    return names;
}

}  // namespace

// Control runs in three stages: read the options and the three data files, build all six scenes in
// memory, then write or compare them. The exit code is 2 for options that cannot be used, 1 for a
// Failure or any scene that did not pass, and 0 otherwise.
int main(int argc, char** argv) {
    const auto opt = tools::readGeneratorOptions(argc, argv, "townguard-frontgen");
    if (!opt) return 2;
    const std::string& content = opt->content;
    try {
        const std::string gunsPath = content + "/guns.json";
        const std::string vehiclesPath = content + "/vehicles.json";
        const std::string qualityPath = content + "/quality.json";
        const std::vector<Gun> guns = readGuns(gunsPath);
        const std::vector<Vehicle> vehicles = readVehicles(vehiclesPath);
        const std::vector<std::string> quality = qualityNames(qualityPath);
        struct Out {
            const char* file;
            Value doc;
            // Names what the scene was made from, and is passed on to writeOrCheck. Scenes with no
            // data file of their own give this source file instead.
            std::string source;
        };
        const std::string self = "tools/frontgen.cpp";
        // Every scene is built before the first one is written. A missing vehicle model, found
        // while building the fifth scene, therefore leaves all the scene files on disk as they
        // were.
        std::vector<Out> outs;
        outs.push_back({"Splash", splash(), self});
        outs.push_back({"MainMenu", mainMenu(guns, quality, content), gunsPath + " and " + qualityPath});
        outs.push_back({"LevelSelection", levelSelection(), self});
        outs.push_back({"ModeSelection", modeSelection(), self});
        outs.push_back({"VehicleSelection", vehicleSelection(vehicles, content), vehiclesPath});
        outs.push_back({"AltMainMenu", altMainMenu(), self});
        int differing = 0;
        // Keeps going after a scene that did not pass, so one run deals with all six and reports
        // each, instead of stopping at the first.
        for (const Out& o : outs) {
            const std::string path = content + "/scenes/" + o.file + ".json";
            if (!tools::writeOrCheck(path, o.doc.toJsonPretty(1), opt->check, o.source, "townguard-frontgen"))
                ++differing;
        }
        return differing ? 1 : 0;
    } catch (const Failure& f) {
        std::cerr << "townguard-frontgen: " << f.message << "\n";
        return 1;
    }
}
