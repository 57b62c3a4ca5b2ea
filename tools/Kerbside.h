// Where a level's vehicles stand: the chosen vehicle at the kerb a few metres behind the soldier's
// start, and the level's parking bay at the kerb across the street a little way on. Both are in
// the kerb lane (where parked cars stand, clear of the traffic lanes), away from junctions and the
// town's wall. Shared by the town generator, which keeps these places clear, and the mission
// generator, which puts the vehicle start and the parking points there.
#pragma once

#include <cmath>
#include <vector>

namespace tools {

struct StreetGrid {
    std::vector<double> xs, zs;  // street centre lines
    double width = 10.0;
    double extent = 120.0;
};

struct Kerbside {
    double x, z, yaw;  // yaw in degrees, the way the vehicle faces
};

namespace kerbside_detail {

// The spot `along` metres down a street (from the foot of the start), on the kerb `side` (+1:
// right of the street's way, -1: left), moved clear of the crossing streets and the wall.
inline Kerbside place(const StreetGrid& g, bool alongZ, double line, double s, int dir, int side) {
    const double half = g.width * 0.5, kerb = half - 1.2;
    const double clearOfJunction = half + 6.0;  // the crossing road, its zebra and a car's length
    const std::vector<double>& crossings = alongZ ? g.zs : g.xs;
    for (int pass = 0; pass < 2; ++pass)
        for (double c : crossings)
            if (std::fabs(s - c) < clearOfJunction) s = c + (s < c ? -clearOfJunction : clearOfJunction);
    const double edge = g.extent - 8.0;
    if (s > edge) s = edge;
    if (s < -edge) s = -edge;
    // Facing +z the right hand is +x; facing +x it is -z.
    if (alongZ) return {line + side * dir * kerb, s, dir > 0 ? 0.0 : 180.0};
    return {s, line - side * dir * kerb, dir > 0 ? 90.0 : 270.0};
}

// The street the start stands on (the one running closest to the way the soldier faces, at a
// junction), its line, the start's place along it and the way along it nearest his facing.
inline void streetOf(const StreetGrid& g, double x, double z, double yawDeg, bool& alongZ, double& line, double& s, int& dir) {
    const double yaw = yawDeg * M_PI / 180.0;
    const double fx = std::sin(yaw), fz = std::cos(yaw);
    double best = 1e9;
    alongZ = true;
    line = 0;
    for (double X : g.xs)
        if (std::fabs(x - X) - std::fabs(fz) < best) best = std::fabs(x - X) - std::fabs(fz), alongZ = true, line = X;
    for (double Z : g.zs)
        if (std::fabs(z - Z) - std::fabs(fx) < best) best = std::fabs(z - Z) - std::fabs(fx), alongZ = false, line = Z;
    s = alongZ ? z : x;
    const double f = alongZ ? fz : fx;
    dir = f < -0.01 ? -1 : 1;
}

}  // namespace kerbside_detail

// How far back along the street the chosen vehicle stands, and how far on where there is no room
// behind: 10 m back puts the whole of it, the store's 10 m bus too, behind the camera over the
// soldier's shoulder (4 m behind him), out of the opening view.
constexpr double VehicleBack = 10.0;
constexpr double VehicleOn = 8.0;

// The chosen vehicle: at the kerb on the right, VehicleBack metres back along the street from the
// start. Where the street ends closer behind the start than that (the town's wall), it is parked
// VehicleOn metres on instead, in full view, rather than beside the camera with its nose in the
// corner of the picture.
inline Kerbside vehicleStart(const StreetGrid& g, double x, double z, double yawDeg) {
    bool alongZ;
    double line, s;
    int dir;
    kerbside_detail::streetOf(g, x, z, yawDeg, alongZ, line, s, dir);
    const Kerbside back = kerbside_detail::place(g, alongZ, line, s - VehicleBack * dir, dir, +1);
    const double behind = (s - (alongZ ? back.z : back.x)) * dir;
    if (behind >= VehicleBack - 1e-6) return back;
    return kerbside_detail::place(g, alongZ, line, s + VehicleOn * dir, dir, +1);
}

// The level's parking bay: at the kerb across the street, 8 m on from the start.
inline Kerbside parkingBay(const StreetGrid& g, double x, double z, double yawDeg) {
    bool alongZ;
    double line, s;
    int dir;
    kerbside_detail::streetOf(g, x, z, yawDeg, alongZ, line, s, dir);
    return kerbside_detail::place(g, alongZ, line, s + 8.0 * dir, dir, -1);
}

}  // namespace tools
