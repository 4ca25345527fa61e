// An incremental folder scan on the GUI thread: one directory entry per
// timer tick (0.001 s), between the other messages of the loop. Breadth
// first: a folder's files are reported in the system's order while its
// subfolders wait at the back of the queue.
#pragma once

#include "foundation/active.h"
#include "platform/fs/files.h"

#include <deque>
#include <memory>
#include <string>

class DirectoryScanner;

class DirectoryScannerListener {
public:
    virtual void on_file(DirectoryScanner& scanner, const std::u16string& path) = 0;
    virtual void on_finished(DirectoryScanner& scanner) = 0;
    virtual ~DirectoryScannerListener() = default;
};

class DirectoryScannerImpl;

class DirectoryScanner {
public:
    explicit DirectoryScanner(DirectoryScannerListener& listener);
    ~DirectoryScanner();
    DirectoryScanner(const DirectoryScanner&) = delete;
    DirectoryScanner& operator=(const DirectoryScanner&) = delete;

    // Queues the folder. An open search is closed: the rest of the folder
    // being scanned is skipped.
    void start(const std::u16string& folder, bool recursive);

    DirectoryScannerListener& listener() const { return listener_; }

private:
    DirectoryScannerListener& listener_;
    std::unique_ptr<DirectoryScannerImpl> impl_;
};

class DirectoryScannerImpl : public TimerListener {
public:
    explicit DirectoryScannerImpl(DirectoryScanner& owner);
    ~DirectoryScannerImpl() override;

    void start(const std::u16string& folder, bool recursive);
    void on_timer_event(Timer& timer) override;

private:
    void close_search();
    void take_entry(const ce::WIN32_FIND_DATAW& entry);

    DirectoryScanner& owner_;
    std::u16string entry_name_;
    bool entry_is_directory_ = false;
    bool entry_is_link_ = false;  // a folder link is never queued
    ce::HANDLE search_;
    bool recursive_ = false;
    std::deque<std::u16string> queue_;
    std::u16string current_folder_;
    Timer timer_;
};
