// card insert|remove|list: storage cards of the device.
#include "platform/device/device.h"
#include "platform/device/device_path.h"
#include "platform/device/storage_cards.h"
#include "platform/kernel/host_text.h"
#include "tools/devicectl/verbs.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace devicectl {
namespace {

namespace fs = std::filesystem;

// A removed card's folder waits here, so that inserting it again brings its
// files back.
fs::path removed_card_folder(const std::string& name) {
    return ce::device_state_dir() / "removed-cards" / name;
}

// The folder set aside for a card of this name, found without regard to case.
fs::path find_removed_card(const std::u16string& name) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ce::device_state_dir() / "removed-cards", ec))
        if (entry.is_directory() &&
            ce::names_equal_ignoring_case(ce::from_host_text(entry.path().filename().string()), name))
            return entry.path();
    return {};
}

bool save_cards(const std::vector<ce::StorageCard>& cards) {
    auto profile = ce::DeviceProfile::load(ce::device_profile_path());
    profile.set("storage_cards", ce::format_storage_cards(cards));
    return profile.save(ce::device_profile_path());
}

int insert(const std::vector<std::string>& args) {
    if (args.size() != 2 && !(args.size() == 4 && args[2] == "--size"))
        return fail("usage: card insert NAME [--size MB]");
    const std::string& name = args[1];
    double mb = 0;
    if (args.size() == 4) {
        char* end = nullptr;
        mb = std::strtod(args[3].c_str(), &end);
        if (args[3].empty() || *end || !(mb > 0) || mb > 1e9) return fail("not a size in MB: " + args[3]);
    }
    auto parsed = ce::parse_storage_cards(name + (mb > 0 ? ":" + args[3] : ""));
    if (parsed.size() != 1 || ce::to_host_text(parsed[0].name) != name) return fail("not a card name: '" + name + "'");
    if (!fs::exists(ce::device_profile_path())) return fail("no device at " + ce::device_root().string());

    // From reading the card list to writing it back: a card inserted by
    // another devicectl meanwhile would otherwise be lost.
    ce::ProfileLock lock(ce::device_profile_path());
    if (!lock.held()) return fail("cannot lock the profile");
    auto cards = ce::listed_storage_cards();
    bool listed = false;
    for (auto& card : cards)
        if (ce::names_equal_ignoring_case(card.name, parsed[0].name)) {
            if (mb > 0 || !listed) card.size_bytes = parsed[0].size_bytes;
            card.name = parsed[0].name;
            listed = true;
        }
    if (!listed) cards.push_back(parsed[0]);

    auto host = ce::resolve_device_path(u"\\" + parsed[0].name);
    if (!host) return fail("cannot place a card named '" + name + "'");
    std::error_code ec;
    if (!host->exists) {
        fs::path aside = find_removed_card(parsed[0].name);
        if (!aside.empty())
            fs::rename(aside, host->path, ec);
        else
            fs::create_directory(host->path, ec);
        if (ec) return fail("cannot create " + host->path.string() + ": " + ec.message());
    } else if (!fs::is_directory(host->path)) {
        return fail(host->path.string() + " is a file");
    }
    if (!save_cards(cards)) return fail("cannot write the profile");
    std::printf("%s\n", host->path.c_str());
    return 0;
}

int remove(const std::vector<std::string>& args) {
    if (args.size() != 2) return fail("usage: card remove NAME");
    const std::string& name = args[1];
    auto wanted = ce::from_host_text(name);
    ce::ProfileLock lock(ce::device_profile_path());
    if (!lock.held()) return fail("cannot lock the profile");
    auto cards = ce::listed_storage_cards();
    std::vector<ce::StorageCard> kept;
    bool found = false;
    for (const auto& card : cards) {
        if (ce::names_equal_ignoring_case(card.name, wanted)) {
            found = true;
            wanted = card.name;
        } else {
            kept.push_back(card);
        }
    }
    if (!found) return fail("no card '" + name + "' in the profile");
    auto host = ce::resolve_device_path(u"\\" + wanted);
    if (host && host->exists) {
        const std::string listed_name = ce::to_host_text(wanted);
        fs::path aside = removed_card_folder(listed_name);
        std::error_code ec;
        fs::create_directories(aside.parent_path(), ec);
        for (int n = 1; fs::exists(aside); ++n) aside = removed_card_folder(listed_name + "." + std::to_string(n));
        fs::rename(host->path, aside, ec);
        if (ec) return fail("cannot move " + host->path.string() + " aside: " + ec.message());
        std::printf("%s\n", aside.c_str());
    }
    return save_cards(kept) ? 0 : fail("cannot write the profile");
}

int list(const std::vector<std::string>& args) {
    if (args.size() > 1) return fail("usage: card list");
    for (const auto& card : ce::listed_storage_cards()) {
        auto host = ce::resolve_device_path(u"\\" + card.name);
        bool inserted = host && host->exists && fs::is_directory(host->path);
        std::string size = card.size_bytes ? std::to_string(card.size_bytes / 1048576.0) + " MB" : "host volume";
        std::printf("%s\t%s\t%s\n", ce::to_host_text(card.name).c_str(), inserted ? "inserted" : "missing",
                    size.c_str());
    }
    return 0;
}

int card(const std::vector<std::string>& args) {
    if (args.size() < 2) return fail("usage: card insert|remove|list ...");
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[1] == "insert") return insert(rest);
    if (args[1] == "remove") return remove(rest);
    if (args[1] == "list") return list(rest);
    return fail("unknown card command '" + args[1] + "' (insert, remove, list)");
}

VerbRegistration card_verb({"card",
                            "  card insert NAME [--size MB]  insert a storage card (a folder at the root)\n"
                            "  card remove NAME              remove it (its folder is moved aside, never deleted)\n"
                            "  card list                     the profile's cards",
                            card});

}  // namespace
}  // namespace devicectl
