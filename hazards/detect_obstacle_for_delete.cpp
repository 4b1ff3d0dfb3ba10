/*
 * Acts on collisions by tag alone: an object without the obstacle tag is left untouched.
 */
#include "hazards/detect_obstacle_for_delete.h"

#include "hazards/tags.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

void DetectObstacleForDelete::OnCollision(platform::GameObject& other) {
    if (other.Tag() == Tags::obstacle) GetWorld().Destroy(other);
}
