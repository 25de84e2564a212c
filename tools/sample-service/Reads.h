#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sample-service/World.h"

namespace sample {

// How what the app changed shows in the replies it reads. Three kinds of steps:
//  - answers from the state alone, where no sample can answer (a published post's detail, a
//    registered account's centre, a deleted post);
//  - one step per read action that takes in what the state adds to it (a published post first
//    in the own centre, a comment in a post's detail, a new follower in a fans list);
//  - patches laid over every object of every reply by the fields it has (like flags and
//    counts, follow flags, nicknames, ...), and lists that leave out deleted, hidden and
//    private posts.
struct ReadStep {
    const char* action;
    void (*apply)(const World&, const nlohmann::json& value, nlohmann::json& reply);
    const char* shows;
};
const std::vector<ReadStep>& readSteps();

struct ObjectPatch {
    void (*apply)(const World&, nlohmann::json& object);
    const char* shows;
};
const std::vector<ObjectPatch>& objectPatches();

// A reply made from the state alone, or nothing when the samples answer.
std::optional<nlohmann::json> answerFromState(const World& world, const std::string& action, const nlohmann::json& value);

// Lays the state over a sample reply of `action` asked with `value`.
void layOver(const World& world, const std::string& action, const nlohmann::json& value, nlohmann::json& reply);

}  // namespace sample
