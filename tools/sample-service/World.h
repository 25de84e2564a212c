#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "sample-service/Catalogue.h"
#include "sample-service/ServiceState.h"

namespace sample {

// The account of the service's settings: the one the samples are written for.
struct Account {
    std::string phone;
    std::string password;
    std::int64_t uid = 0;
    std::string nickname;
};

// What a write or a read works with, for one request, while the state's lock is held.
struct World {
    ServiceState& state;
    StateStore& store;
    const Catalogue& catalogue;
    const Account& sampleAccount;
    std::string base;                    // "http://127.0.0.1:<port>"
    std::optional<std::int64_t> viewer;  // the signed-in user
    std::function<void(const std::string&)> log;
    // A sample reply as the folder has it (with its address filled in, nothing laid over it);
    // null when there is none.
    std::function<nlohmann::json(const std::string& action, const nlohmann::json& value)> sample;
    // Opens a session for a user; gives the "Set-Cookie" value.
    std::function<std::string(std::int64_t uid)> openSession;

    std::int64_t viewerId() const { return viewer.value_or(0); }
    const AccountState* viewerState() const { return viewer ? state.findAccount(*viewer) : nullptr; }
};

// A user as replies show them, with the profile edits made through the service.
struct UserView {
    std::int64_t id = 0;
    std::string nickname;
    int gender = 0;
    int avatarNumber = 0;
    std::string avatar;          // complete address
    std::string relativeAvatar;  // joined to the app's "/app/" address by the app
    int privilege = 0;
};
UserView userView(const World& world, std::int64_t uid);
// The record of a signed-in user as login and get_current_user_info give it.
nlohmann::json accountRecord(const World& world, std::int64_t uid, const std::string& phone);
// Does the account have profile edits (so replies naming it need them)?
bool hasProfileEdits(const World& world, std::int64_t uid);
const RegisteredAccount* registeredAccount(const ServiceState& state, std::int64_t uid);

// The vote (1, -1, 0) of an account on a post, when it made one.
std::optional<int> voteOf(const World& world, std::int64_t account, std::int64_t post);
// The like and thumbs-down counts' change against what a sample reply says, whose own flag
// (for the sample account) is `sampleVote`.
std::int64_t likeDelta(const World& world, std::int64_t post, int sampleVote);
std::int64_t unlikeDelta(const World& world, std::int64_t post, int sampleVote);
// A post's like count now, for the like replies.
std::int64_t likeCountNow(const World& world, std::int64_t post);

// Who may see a post in lists: not deleted, not hidden for the viewer, visible to all or
// the viewer's own.
struct PostFacts {
    std::int64_t authorId = 0;
    std::int64_t themeId = 0;
    int privilege = -1;  // -1 unknown
};
PostFacts postFacts(const World& world, std::int64_t post);
bool viewerFollows(const World& world, std::int64_t userId);
// Whether one user follows another now: a follow or unfollow made here, else the samples.
bool follows(const World& world, std::int64_t follower, std::int64_t followee);
// Whom a user follows and who follows her now, as the lists and the centre's counts show it:
// follows made here first, then the samples' (newest first), without those taken back.
std::vector<SampleFollow> followeesOf(const World& world, std::int64_t userId);
std::vector<SampleFollow> fansOf(const World& world, std::int64_t userId);
bool viewerBlackListed(const World& world, std::int64_t userId);

// Contest entries to review: the samples chain them by their detail's "next".
std::int64_t nextEntry(const World& world, std::int64_t entry);
// `entry` or the first after it in the chain that the viewer has not rated; 0 when none.
std::int64_t firstUnrated(const World& world, std::int64_t entry);

// Published posts in the shapes the replies use.
nlohmann::json postRow(const World& world, const PublishedPost& post);         // post rows (list_user_article, ...)
nlohmann::json postInfo(const World& world, const PublishedPost& post);        // list_my_article, show_singlepic2_theme
nlohmann::json postPicture(const World& world, const PublishedPost& post);     // list_usercenter_pic
nlohmann::json postDetail(const World& world, const PublishedPost& post);      // show_article
nlohmann::json pictureAddress(const World& world, const StoredPicture& picture);

// Comments made through the service in the shapes the replies use.
nlohmann::json commentOfDetail(const World& world, const Comment& comment);  // "last_comment" of a post detail
nlohmann::json commentOfList(const World& world, const Comment& comment);    // "comment_list", add_comment's reply
nlohmann::json groupCommentOf(const World& world, const Comment& comment, bool listSpelling);

}  // namespace sample
