// The gun kinds of content/guns.json, read once: each kind's name, store price, model and firing
// figures. Gun components take their figures from here; the gun store lists the same kinds.
#pragma once

#include <string>
#include <vector>

namespace tg::game {

struct GunKind {
    std::string name;
    int price = 0;
    std::string model;
    int slot = 1;  // the weapon slot it is carried in
    float damage = 20.0f;
    float fireRate = 8.0f;
    float range = 60.0f;
    int clipSize = 30;
    float reloadTime = 1.5f;
    float spreadMin = 0.4f, spreadMax = 5.0f, spreadPerShot = 0.6f, spreadRecovery = 8.0f, aimFactor = 0.35f;
    float recoil = 1.0f;
    int pellets = 1;
    std::string projectile;
    float projectileSpeed = 40.0f;
};

// Reads a guns file; every fault is one message in `errors` naming the file and the entry.
std::vector<GunKind> readGunKinds(const std::string& path, std::vector<std::string>& errors);
// The kinds of the build's content/guns.json (read at first use; faults logged once).
const std::vector<GunKind>& gunKinds();
const GunKind* findGunKind(const std::string& name);

}  // namespace tg::game
