// The waveform server on a tone made by ffmpeg: the envelope's minimum and
// maximum per step against the tone's own, the ".wfm" reused by a new
// server and a damaged one built again, and a server freed under a worker
// that overran its stop.

#include "monitor/WaveFormServer.h"
#include "monitor/WaveFormFile.h"
#include "platform/win32/Path.h"
#include "tests/monitor/ServerTestSupport.h"

#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The colour scheme's colours, which the application defines.
COLORREF COLOR_WAVEFORM = RGB(0, 200, 0);
COLORREF COLOR_GRAY_TEXT = RGB(128, 128, 128);

using servertest::FreshFolder;
using servertest::WaitFor;

namespace {

constexpr double kRate = 44100.0;
// Slow tones, so the extremes change from step to step and a misplaced step shows.
double Left(double t) { return 0.5 * std::sin(2 * M_PI * 2 * t); }
double Right(double t) { return 0.25 * std::sin(2 * M_PI * 3 * t); }

std::string Tone(const std::string& name, const std::string& codec)
{
    return testmedia::Ffmpeg(name, "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*2*t)|0.25*sin(2*PI*3*t):s=44100:d=1\" " + codec);
}

// Extremes of the tone over a step's samples, in int16 units.
void Expected(double (*tone)(double), double first, double last, double* low, double* high)
{
    *low = 1e9;
    *high = -1e9;
    for (int64_t i = int64_t(std::ceil(first * kRate)); double(i) < last * kRate; ++i) {
        const double v = tone(double(i) / kRate) * 32767.0;
        *low = std::min(*low, v);
        *high = std::max(*high, v);
    }
}

class WaveForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(server_.Start(), 0);
        server_.SetFolder(folder_.c_str());
    }

    CWaveForm* Ready(WaveFormServer& server, const std::string& path)
    {
        CWaveForm* entry = server.GetWaveForm(path.c_str(), -1, THUMB_KIND_AUDIO, 0);
        if (!entry || !WaitFor([&] { return ThumbnailServer::GetThumbnailState(entry) != THUMBNAIL_QUEUED &&
                                             ThumbnailServer::GetThumbnailState(entry) != THUMBNAIL_BUILDING; }))
            return nullptr;
        return entry;
    }

    // Every whole step inside the tone within 1.5 % of full scale.
    void ExpectTone(const CWaveForm* entry)
    {
        const WaveFormEnvelope& env = entry->m_Envelope;
        ASSERT_EQ(env.header.m_Channels, 2u);
        const double steps = env.header.m_StepsPerSecond;
        ASSERT_GT(steps, 0.0);
        EXPECT_NEAR(double(env.Steps()), steps, steps * 0.02);
        int wrong = 0;
        for (size_t s = 1; s + 1 < std::min<size_t>(env.Steps(), size_t(steps)); ++s)
            for (int ch = 0; ch < 2; ++ch) {
                double low, high;
                Expected(ch ? Right : Left, double(s) / steps, double(s + 1) / steps, &low, &high);
                const double gotLow = env.body[(s * 2 + size_t(ch)) * 2], gotHigh = env.body[(s * 2 + size_t(ch)) * 2 + 1];
                if ((std::abs(gotLow - low) > 500 || std::abs(gotHigh - high) > 500) && !wrong++)
                    ADD_FAILURE() << "step " << s << " channel " << ch << ": " << gotLow << " .. " << gotHigh
                                  << ", the tone " << low << " .. " << high;
            }
        EXPECT_EQ(wrong, 0);
    }

    std::string folder_;
    WaveFormServer server_;
};

} // namespace

TEST_F(WaveForms, TheEnvelopeHoldsTheTonesExtremesForEveryStep)
{
    for (const std::string& media : {Tone("wave-tone.wav", "-c:a pcm_s16le"), Tone("wave-tone24.wav", "-c:a pcm_s24le")}) {
        SCOPED_TRACE(media);
        CWaveForm* entry = Ready(server_, media);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(ThumbnailServer::GetThumbnailState(entry), THUMBNAIL_READY);
        ASSERT_TRUE(entry->m_HasEnvelope);
        ExpectTone(entry);
        EXPECT_TRUE(testmedia::Exists(MapToHostPath(server_.GetWaveFormPath(media.c_str(), 0).c_str())));
    }
}

TEST_F(WaveForms, TheWfmIsReusedByANewServerAndADamagedOneIsBuiltAgain)
{
    const std::string media = Tone("wave-reuse.wav", "-c:a pcm_s16le");
    ASSERT_NE(Ready(server_, media), nullptr);
    server_.Stop();
    const std::string wfm = MapToHostPath(server_.GetWaveFormPath(media.c_str(), 0).c_str());
    WaveFormEnvelope env;
    ASSERT_EQ(ReadWaveFormFile(wfm, &env), WFM_LOADED);

    // A marked body shows whether the next server reads the file instead of building it.
    for (size_t i = 0; i < env.body.size(); ++i)
        env.body[i] = i % 2 ? 1234 : -1234;
    {
        std::ofstream out(wfm, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&env.header), sizeof env.header);
        out.write(reinterpret_cast<const char*>(env.body.data()), std::streamsize(env.body.size() * 2));
    }
    {
        WaveFormServer second;
        ASSERT_EQ(second.Start(), 0);
        second.SetFolder(folder_.c_str());
        CWaveForm* reused = Ready(second, media);
        ASSERT_NE(reused, nullptr);
        ASSERT_TRUE(reused->m_HasEnvelope);
        EXPECT_EQ(reused->m_Envelope.body[1], 1234);
    }

    // Damaged: the header says far more channels than the body holds.
    {
        std::fstream out(wfm, std::ios::in | std::ios::out | std::ios::binary);
        const uint32_t channels = 0x40000000;
        out.seekp(8);
        out.write(reinterpret_cast<const char*>(&channels), 4);
    }
    WaveFormServer third;
    ASSERT_EQ(third.Start(), 0);
    third.SetFolder(folder_.c_str());
    CWaveForm* rebuilt = Ready(third, media);
    ASSERT_NE(rebuilt, nullptr);
    ASSERT_TRUE(rebuilt->m_HasEnvelope);
    ExpectTone(rebuilt);
    EXPECT_EQ(ReadWaveFormFile(wfm, &env), WFM_LOADED);
}

TEST_F(WaveForms, MediaWithoutSoundOrMissingGetsNoEnvelope)
{
    const std::string silent = testmedia::Make("wave-picture-only.mp4", "160x120", "-c:v libx264 -an", false);
    const int before = server_.m_ReadyCounter.load();
    CWaveForm* picture = server_.GetWaveForm(silent.c_str(), 0, THUMB_KIND_VIDEO, 0);
    ASSERT_TRUE(WaitFor([&] { return server_.m_ReadyCounter.load() > before; }));
    // Nothing to build from: the entry stays building and is not tried again.
    EXPECT_EQ(ThumbnailServer::GetThumbnailState(picture), THUMBNAIL_BUILDING);
    EXPECT_FALSE(picture->m_HasEnvelope);

    CWaveForm* absent = Ready(server_, testmedia::WorkFolder() + "/wave-no-such.wav");
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(ThumbnailServer::GetThumbnailState(absent), THUMBNAIL_READY);
    EXPECT_FALSE(absent->m_HasEnvelope);
    EXPECT_EQ(servertest::CountFiles(folder_, ".wfm"), 0);
}

// Every piece of a file shares its envelope: media that gives none is opened
// for the first piece only, and again once it changes or is reloaded.
TEST_F(WaveForms, UnreadableMediaIsOpenedOnceForAllItsPiecesUntilItChangesOrIsReloaded)
{
    const std::string tone = Tone("wave-whole.mp4", "-c:a aac");
    const std::string truncated = testmedia::Truncated(tone, "wave-truncated.mp4", 0.5);
    const std::string random = testmedia::Bytes("wave-random.mp4", 20000, 5);
    int64_t key = 100;
    for (const std::string& path : {truncated, random}) {
        SCOPED_TRACE(path);
        servertest::OpenCounter counter(path);
        ASSERT_TRUE(counter.Watching());
        auto piece = [&] {
            const int before = server_.m_ReadyCounter.load();
            CWaveForm* entry = server_.GetWaveForm(path.c_str(), key++, THUMB_KIND_VIDEO, 0);
            EXPECT_TRUE(WaitFor([&] { return server_.m_ReadyCounter.load() > before; }));
            EXPECT_FALSE(entry->m_HasEnvelope);
        };
        piece();
        const int first = counter.Opens();
        EXPECT_GT(first, 0);
        for (int i = 0; i < 3; ++i)
            piece();
        EXPECT_EQ(counter.Opens(), first) << "the later pieces never open it";

        const int before = server_.m_ReadyCounter.load();
        server_.InvalidateFile(path.c_str(), FALSE);
        ASSERT_TRUE(WaitFor([&] { return server_.m_ReadyCounter.load() >= before + 5; }));
        const int reloaded = counter.Opens();
        EXPECT_GT(reloaded, first) << "reloaded, it is read again";
        EXPECT_LE(reloaded, 2 * first);

        std::ofstream(path, std::ios::binary | std::ios::app) << "more bytes";
        const int changed = counter.Opens();   // the write's own open
        piece();
        EXPECT_GT(counter.Opens(), changed) << "changed, it is read again";
        EXPECT_LE(counter.Opens(), changed + first);
    }
    EXPECT_EQ(servertest::CountFiles(folder_, ".wfm"), 0);
}

TEST_F(WaveForms, AServerFreedUnderAWorkerStuckInABuildLeavesItWhatItUses)
{
    const std::string media = Tone("wave-stuck.wav", "-c:a pcm_s16le");
    auto server = std::make_unique<WaveFormServer>();
    ASSERT_EQ(server->Start(), 0);
    server->SetFolder(folder_.c_str());
    // The envelope is written to "<wfm>.tmp" and renamed: a pipe nobody reads
    // there holds the build in its open, as a stalled disk would.
    const std::string pipe = MapToHostPath(server->GetWaveFormPath(media.c_str(), 0).c_str()) + ".tmp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int running = ServerWorker::Running().load();
    CWaveForm* entry = server->GetWaveForm(media.c_str(), -1, THUMB_KIND_AUDIO, 0);
    ASSERT_TRUE(WaitFor([&] { return ThumbnailServer::GetThumbnailState(entry) == THUMBNAIL_BUILDING; }));

    EXPECT_EQ(server->Stop(), -1) << "the worker overruns its 8000 ms";
    EXPECT_EQ(server->Start(), -1) << "no second worker while the first runs";
    server.reset();
    EXPECT_EQ(ServerWorker::Running().load(), running) << "the worker outlives its server";

    // A reader lets the build go on; the worker finishes its round on the
    // state it shares and ends (AddressSanitizer watches what it touches).
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(WaitFor([&] { return ServerWorker::Running().load() == running - 1; }));
    ::close(reader);
    std::remove(pipe.c_str());
}

// Media and cache folders with non-ASCII names: the path reaches the build,
// the cache name and the reader as the same UTF-8, so the envelope appears.
TEST_F(WaveForms, NonAsciiFoldersAndNamesGetTheirEnvelope)
{
    const std::string media = Tone("wave-Aufnahme-é-ü-日本.wav", "-c:a pcm_s16le");
    ASSERT_TRUE(testmedia::Exists(media));
    const std::string folder = FreshFolder("Prüfung-ñ-キャッシュ");
    server_.SetFolder(folder.c_str());
    CWaveForm* entry = Ready(server_, media);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(ThumbnailServer::GetThumbnailState(entry), THUMBNAIL_READY);
    ASSERT_TRUE(entry->m_HasEnvelope);
    ExpectTone(entry);
    const std::string wfm = MapToHostPath(server_.GetWaveFormPath(media.c_str(), 0).c_str());
    EXPECT_EQ(wfm.rfind(folder, 0), 0u) << wfm << " lies in the cache folder";
    EXPECT_TRUE(testmedia::Exists(wfm));
}
