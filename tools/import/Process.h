// What the importer does to a model between reading and writing: turning it into glTF's axes,
// sizing it, standing it on the ground, repainting its pictures into the town's colours, ordering
// its triangles for the vertex cache, and making its coarser levels of detail.
#pragma once

#include <string>

#include "ModelData.h"

namespace art {

// Applies `m` (and then adds `offset`) to every position, pose and marker; normals follow. A mirror
// (negative determinant) also turns the triangles over so that they still face outwards.
void transform(Model& model, const glm::mat3& m, glm::vec3 offset = glm::vec3(0));

// Turns over the triangles of each primitive whose winding disagrees with its vertex normals, then
// turns round any vertex normal that points against the triangles it belongs to.
void faceOutwards(Model& model);

// Scales uniformly so that the model is `height` tall, then stands it on y = 0 centred on x and z
// (or, with keepOrigin, leaves x and z where they are).
void fitHeight(Model& model, float height, bool keepOrigin = false);
void scaleBy(Model& model, float factor);

// Every picture shrunk to at most maxSide.
void limitTextures(Model& model, int maxSide);

// Repaints a car's body in `color`: every part that is not dark (glass, tyres, trim) takes the new
// colour, keeping a softened light and shade, so a rally livery becomes a plain town car.
void repaint(Image& img, glm::vec3 color, float mix = 1.0f);
// Moves the whole picture towards the town's palette: less saturated, a little warmer or colder.
void grade(Image& img, float saturation, glm::vec3 tint);

// Orders triangles for the vertex cache and adds coarser index lists, one for each ratio of the
// finest triangle count (written as the model's _lod1, _lod2 ... files). With `sloppy`, a shape of many
// separate pieces that will not simplify is merged across them (right for distance, wrong up close).
void makeLods(Model& model, const std::vector<float>& ratios, bool sloppy = true);
// Joins vertices at one place whose normals differ by less than `degrees` (their picture coordinates
// are dropped: for models painted one colour), so that simplification sees one surface, not pieces.
void weld(Model& model, float degrees);
// Simplifies the finest level itself to about `triangles` (for things the town has many of, where
// the detail cannot be seen but its cost can).
void simplifyTo(Model& model, std::size_t triangles);
// The model with its level `level` (1 and up) index lists in place of the finest ones.
Model lodLevel(const Model& model, std::size_t level);
void optimiseOrder(Model& model);

}  // namespace art
