// The document's locations and recordings list: which folders, which files,
// which order, and when the listeners hear of it, on a stepped clock.
#include "tests/app/support/document_fixture.h"

#include "foundation/path.h"
#include "tests/support/death_test_style.h"

#include <chrono>

namespace {

using namespace app_testing;
namespace fs = std::filesystem;

class DocumentList : public ::testing::Test {
protected:
    explicit DocumentList(const char* cards = "Big Card:2|Tiny:0.9|Gone:64")
        : device_(document_profile({{"storage_cards", cards}})) {}
    void SetUp() override {
        ce::set_clock(&clock_);
        for (const char* card : {"Big Card", "Tiny"}) fs::create_directories(device_.host(card));
        app_ = std::make_unique<Application>(nullptr, u"DocumentListTest");
        document_ = std::make_unique<Document>();
        events_ = std::make_unique<EventLog>();
    }
    void TearDown() override {
        events_.reset();
        document_.reset();
        app_.reset();
        ce::set_clock(nullptr);
    }
    // A file whose times are `age` seconds in the past, so the order is known.
    void make_file(const std::string& relative, int age) {
        write_bytes(device_.host(relative), "x");
        const auto when = fs::file_time_type::clock::now() - std::chrono::seconds(age);
        fs::last_write_time(device_.host(relative), when);
    }
    void step(std::uint32_t ms) {
        for (std::uint32_t i = 0; i < ms; ++i) {
            clock_.advance(1);
            ce::MSG m;
            while (ce::PeekMessage(&m, nullptr, 0, 0, ce::PM_REMOVE)) ce::DispatchMessage(&m);
        }
    }
    // Runs the start scan to its end (or gives up after a long while).
    void scan() {
        document_->start();
        for (int i = 0; i < 20000 && events_->count(DocumentEvent::SCAN_FINISHED) == 0; ++i) step(1);
    }
    std::vector<std::string> listed_names() const {
        std::vector<std::string> names;
        for (const FileRecord& r : document_->records) names.push_back(narrow(r.file_name));
        return names;
    }

    testing_support::TempDevice device_;
    ce::StepClock clock_{1000};
    std::unique_ptr<Application> app_;
    std::unique_ptr<Document> document_;
    std::unique_ptr<EventLog> events_;
};

TEST_F(DocumentList, LocationsAreMainMemoryThenCardsAboveAMillionBytes) {
    document_->refresh_locations();
    std::vector<std::pair<std::string, std::string>> got;
    for (const Location& l : document_->locations) got.push_back({narrow(l.folder), narrow(l.name)});
    // Tiny (0.9 MB, below 1,000,000 bytes) and Gone (no folder) are no
    // locations; nothing is created for them either.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"\\My Documents\\My Voxtrel", "Menu_MainMemory"},
                       {"\\Big Card\\My Documents\\My Voxtrel", "Big Card"},
                   }));
    EXPECT_FALSE(fs::exists(device_.host("Big Card/My Documents")));
}

TEST_F(DocumentList, KindsComeFromTheFolder) {
    struct Row {
        const char16_t* path;
        int32_t kind;
    } rows[] = {
        {u"\\My Documents\\My Voxtrel\\a.mp3", kind_main_memory},
        {u"\\My Documents\\My Voxtrel\\Sub\\a.mp3", kind_main_memory},
        {u"\\Big Card\\My Documents\\My Voxtrel\\a.mp3", kind_storage_card},
        {u"\\My Documents\\My Voxtrel\\Incoming\\a.mp3", kind_incoming_call},
        {u"\\Big Card\\My Documents\\My Voxtrel\\Outgoing\\a.wav", kind_outgoing_call},
        {u"\\My Documents\\My Voxtrel\\MyIncoming\\a.mp3", kind_incoming_call},
        {u"\\My Documents\\My Voxtrel\\incoming\\a.mp3", kind_main_memory},  // case counts
        {u"\\My Documentsx\\a.mp3", kind_storage_card},                      // not inside My Documents
    };
    for (const Row& r : rows) EXPECT_EQ(FileRecord(r.path).kind, r.kind) << narrow(r.path);
}

TEST(RecordingFiles, OnlyAudioExtensionsInAnyCaseAreListed) {
    struct Row {
        const char16_t* path;
        bool listed;
    } rows[] = {
        {u"note.MP3", true}, {u"a.wav", true},      {u"b.Ogg", true},   {u"c.mpc", true}, {u"a.mp", false},
        {u".mp3", false},    {u"a.mp3.txt", false}, {u"a.flac", false}, {u"", false},
    };
    for (const Row& r : rows) EXPECT_EQ(is_audio_file(r.path), r.listed) << narrow(r.path);
}

TEST_F(DocumentList, RecordOfAFileTakesItsNameSizeAndEarlierTime) {
    write_bytes(device_.host("My Documents/My Voxtrel/big.wav"), std::string(2048, 'x'));
    const FileRecord r(u"\\My Documents\\My Voxtrel\\big.wav\\");
    EXPECT_EQ(narrow(r.full_path), "\\My Documents\\My Voxtrel\\big.wav");
    EXPECT_EQ(narrow(r.size), "2K");
    EXPECT_NE(r.date, 0u);
    const FileRecord gone(u"\\My Documents\\My Voxtrel\\gone.wav");
    EXPECT_EQ(narrow(gone.file_name), "gone.wav");
    EXPECT_EQ(gone.date, 0u);
    EXPECT_EQ(narrow(gone.size), "0B");
}

TEST_F(DocumentList, StartScanListsEveryLocationNewestFirst) {
    make_file("My Documents/My Voxtrel/old.wav", 300);
    make_file("My Documents/My Voxtrel/Incoming/call.mp3", 100);
    make_file("My Documents/My Voxtrel/notes.txt", 10);
    make_file("Big Card/My Documents/My Voxtrel/card.ogg", 200);
    make_file("Big Card/My Documents/My Voxtrel/Deep/er/newest.MPC", 5);
    make_file("Tiny/My Documents/My Voxtrel/small.wav", 1);  // a card too small to list
    document_->start();
    step(690);
    EXPECT_TRUE(events_->codes.empty()) << "nothing happens before 0.7 s";
    scan();
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"newest.MPC", "call.mp3", "card.ogg", "old.wav"}));
    EXPECT_EQ(events_->codes.back(), DocumentEvent::SCAN_FINISHED);
    EXPECT_EQ(events_->count(DocumentEvent::SCAN_FINISHED), 1);
}

TEST_F(DocumentList, EmptyLocationsOnlyFinish) {
    scan();
    EXPECT_EQ(events_->codes, std::vector<int32_t>{DocumentEvent::SCAN_FINISHED});
    EXPECT_TRUE(document_->records.empty());
}

TEST_F(DocumentList, FilesChangedIsSentAtEverSparserCounts) {
    for (int i = 0; i < 300; ++i) make_file("My Documents/My Voxtrel/f" + std::to_string(i) + ".wav", i);
    scan();
    const std::vector<std::size_t> expected{1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 300};
    EXPECT_EQ(events_->sizes, expected) << "the last entry is SCAN_FINISHED";
    EXPECT_EQ(events_->count(DocumentEvent::FILES_CHANGED), 16);
    EXPECT_EQ(listed_names().front(), "f0.wav");
}

TEST(FilesChangedSchedule, CountsBeyondTheTable) {
    std::vector<std::size_t> hits;
    for (std::size_t n = 0; n <= 1024; ++n)
        if (is_files_changed_count(n)) hits.push_back(n);
    EXPECT_EQ(hits, (std::vector<std::size_t>{1,  2,  3,   4,   6,   8,   12,  16,  24,  32,  48,
                                              64, 96, 128, 192, 256, 384, 512, 640, 768, 896, 1024}));
}

TEST_F(DocumentList, RefreshRebuildsAtOnceAndDropsWhatIsGone) {
    make_file("My Documents/My Voxtrel/a.wav", 50);
    make_file("Big Card/My Documents/My Voxtrel/b.mp3", 10);
    scan();
    fs::remove(device_.host("My Documents/My Voxtrel/a.wav"));
    make_file("My Documents/My Voxtrel/Outgoing/c.wav", 1);
    events_->codes.clear();
    document_->refresh_files();
    EXPECT_EQ(events_->codes, std::vector<int32_t>{DocumentEvent::FILES_CHANGED});
    EXPECT_EQ(listed_names(), (std::vector<std::string>{"c.wav", "b.mp3"}));
    EXPECT_EQ(document_->records.front().kind, kind_outgoing_call);
}

TEST_F(DocumentList, AddReplacesBySamePathAndRemoveTakesEveryCopy) {
    FileRecord a;
    a.full_path = u"\\x\\a.wav";
    a.size = u"1B";
    FileRecord b = a;
    b.size = u"2B";
    document_->add_file(a);
    document_->add_file(b);
    ASSERT_EQ(document_->records.size(), 1u);
    EXPECT_EQ(narrow(document_->records[0].size), "2B");
    std::size_t at = 9;
    EXPECT_TRUE(document_->find_file(u"\\x\\a.wav", &at));
    EXPECT_EQ(at, 0u);
    EXPECT_FALSE(document_->find_file(u"\\X\\a.wav")) << "paths compare exactly";
    document_->remove_file(u"\\x\\a.wav");
    EXPECT_TRUE(document_->records.empty());
}

// After a rebuild that keeps the count (a rename), a file added again is
// looked up among the new paths, not the old ones.
TEST_F(DocumentList, AnAddAfterARebuildOfTheSameCountFindsTheNewPaths) {
    make_file("My Documents/My Voxtrel/a.wav", 50);
    make_file("My Documents/My Voxtrel/b.wav", 40);
    scan();
    ASSERT_EQ(document_->records.size(), 2u);
    fs::rename(device_.host("My Documents/My Voxtrel/a.wav"), device_.host("My Documents/My Voxtrel/c.wav"));
    document_->refresh_files();
    ASSERT_EQ(listed_names(), (std::vector<std::string>{"b.wav", "c.wav"}));
    document_->add_file(FileRecord(u"\\My Documents\\My Voxtrel\\c.wav"));
    document_->add_file(FileRecord(u"\\My Documents\\My Voxtrel\\a.wav"));
    EXPECT_EQ(document_->records.size(), 3u) << "c replaced, a (gone) added";
    document_->remove_file(u"\\My Documents\\My Voxtrel\\a.wav");
    document_->add_file(FileRecord(u"\\My Documents\\My Voxtrel\\b.wav"));
    EXPECT_EQ(document_->records.size(), 2u);
}

TEST_F(DocumentList, ListenersHearInRegistrationOrderAndLeaveWhenDestroyed) {
    std::vector<int> order;
    struct Tagged : DocumentListener {
        Tagged(std::vector<int>& o, int t) : order(o), tag(t) {}
        void on_document_event(const DocumentEvent&) override { order.push_back(tag); }
        std::vector<int>& order;
        int tag;
    };
    auto first = std::make_unique<Tagged>(order, 1);
    Tagged second(order, 2);
    document_->notify(DocumentEvent::STOPPED);
    first.reset();
    document_->notify(DocumentEvent::STOPPED);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));
}

TEST(DocumentSingleton, ASecondDocumentIsFatal) {
    testing_support::ScopedDeathTestStyle style("threadsafe");
    testing_support::TempDevice device(document_profile());
    Application app(nullptr, u"DocumentTwice");
    Document document;
    EXPECT_EXIT(Document(), ::testing::ExitedWithCode(fatal_exit_status), "");
    EXPECT_EQ(Document::instance(), &document);
}

}  // namespace
