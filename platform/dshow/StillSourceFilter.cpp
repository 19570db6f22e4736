// FreeImage brings its own BITMAPINFOHEADER; ours stays under its tag name here.
#define TESSARO_HAS_BITMAPINFOHEADER
#include "platform/dshow/StillSourceFilter.h"

#include "platform/dshow/HostPath.h"

#include <FreeImage.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace dshow {

namespace {

const size_t kMaxSequence = 100000;
// At this limit a picture takes 16384 * 16384 * 4 = 1073741824 bytes, which still fits the 32-bit
// size fields of the media type.
const int kMaxSide = 16384;

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// name_0001.ext with name_.xml beside it: every numbered file from this one on.
std::vector<std::string> SequenceFiles(const std::string& path) {
    std::vector<std::string> files{path};
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder name, so the file has no extension and
    // counts as a single picture.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return files;
    size_t digitsStart = dot;
    while (digitsStart > 1 && std::isdigit(static_cast<unsigned char>(path[digitsStart - 1]))) --digitsStart;
    size_t digits = dot - digitsStart;
    // For shot_0098.tga dot is 9 and digitsStart 5, which gives 4 digits, the prefix "shot" and
    // the first number 98. Nine digits at most keep the number within unsigned long and the text
    // within number[16].
    if (digits < 2 || digits > 9 || digitsStart == 0 || path[digitsStart - 1] != '_') return files;
    std::string prefix = path.substr(0, digitsStart - 1);
    if (!FileExists(prefix + "_.xml")) return files;
    std::string ext = path.substr(dot);
    unsigned long first = std::stoul(path.substr(digitsStart, digits));
    // The loop adds the given path again as its first entry, so it must not stay in the list.
    files.clear();
    for (unsigned long n = first; files.size() < kMaxSequence; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%0*lu", int(digits), n);
        // The width only pads, it does not cut: after name_99 the number becomes "100", three
        // characters instead of two, and the sequence ends.
        if (std::strlen(number) != digits) break;
        std::string name = prefix + "_" + number + ext;
        if (!FileExists(name)) break;
        files.push_back(name);
    }
    // Load reads files_[0] without a check, so the list must never come back empty.
    if (files.empty()) files.push_back(path);
    return files;
}

// Goes by the file's content first and by its extension only when the content tells nothing. The
// caller owns the bitmap and must unload it; null means unreadable.
FIBITMAP* LoadAny(const std::string& path) {
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(path.c_str(), 0);
    if (fif == FIF_UNKNOWN) fif = FreeImage_GetFIFFromFilename(path.c_str());
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) return nullptr;
    return FreeImage_Load(fif, path.c_str(), 0);
}

} // namespace

StillSourceFilter::StillSourceFilter(REFCLSID clsid) : FilterBase(clsid) {}

// The thread uses this object, and destroying a std::thread that is still joinable ends the
// process, so it is joined before any member goes.
StillSourceFilter::~StillSourceFilter() { StopThread(); }

HRESULT StillSourceFilter::QueryExtra(REFIID riid, void** ppv) {
    if (riid == IID_IFileSourceFilter) return ComHandOut<IFileSourceFilter>(this, ppv);
    if (riid == IID_IMediaSeeking) return ComHandOut<IMediaSeeking>(this, ppv);
    if (riid == IID_IQImageInfo) return ComHandOut<IQImageInfo>(this, ppv);
    return E_NOINTERFACE;
}

// Picture 0 sets width_ and height_, so it must be loaded before any other; later pictures are
// scaled to that size because the connected type promises one fixed sample size. Each failing path
// unloads the bitmap it still holds and returns false.
bool StillSourceFilter::LoadPicture(size_t n, std::vector<uint8_t>& pixels) {
    if (n >= files_.size()) return false;
    FIBITMAP* image = LoadAny(files_[n]);
    if (!image) return false;
    // The conversion makes a new bitmap, so the loaded one is released whether or not it
    // succeeded.
    FIBITMAP* rgba = FreeImage_ConvertTo32Bits(image);
    FreeImage_Unload(image);
    if (!rgba) return false;
    int w = int(FreeImage_GetWidth(rgba)), h = int(FreeImage_GetHeight(rgba));
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        FreeImage_Unload(rgba);
        return false;
    }
    if (n == 0) {
        width_ = w;
        height_ = h;
    } else if (w != width_ || h != height_) {
        FIBITMAP* sized = FreeImage_Rescale(rgba, width_, height_, FILTER_BILINEAR);
        FreeImage_Unload(rgba);
        if (!sized) return false;
        rgba = sized;
    }
    // FreeImage keeps rows bottom-up in BGRA order, as the RGB32 type wants them.
    size_t stride = size_t(width_) * 4;
    pixels.resize(stride * size_t(height_));
    for (int y = 0; y < height_; ++y) std::memcpy(pixels.data() + stride * size_t(y), FreeImage_GetScanLine(rgba, y), stride);
    FreeImage_Unload(rgba);
    return true;
}

// Succeeds once per filter: the output pin marks it as loaded, and a second call gets
// E_UNEXPECTED. After a failure there is no pin yet, so another file can be tried.
HRESULT StillSourceFilter::Load(LPCOLESTR fileName, const AM_MEDIA_TYPE*) {
    if (!fileName) return E_POINTER;
    std::lock_guard<std::mutex> guard(seekLock_);
    if (output_) return E_UNEXPECTED;
    std::string host = HostPath(fileName);
    if (!FileExists(host)) return HRESULT_FROM_WIN32(2);
    files_ = SequenceFiles(host);
    FIBITMAP* probe = LoadAny(files_[0]);
    if (probe) {
        // Transparency has to be read from the picture as stored, since LoadPicture turns every
        // picture into 32 bits and a 24-bit file would then look the same. The first file decides
        // for the whole sequence.
        alpha_ = FreeImage_IsTransparent(probe) || (FreeImage_GetBPP(probe) == 32 && FreeImage_GetColorType(probe) == FIC_RGBALPHA);
        FreeImage_Unload(probe);
    }
    if (!probe || !LoadPicture(0, first_)) {
        files_.clear();
        return VFW_E_INVALID_FILE_FORMAT;
    }
    fileName_ = fileName;
    // The pin comes last, when the size, alpha_ and first_ that its type and stream depend on are
    // set.
    output_ = AddOutputPin(L"Output");
    return S_OK;
}

HRESULT StillSourceFilter::GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* pmt) {
    if (!fileName) return E_POINTER;
    *fileName = nullptr;
    if (fileName_.empty()) return E_FAIL;
    // Counted in bytes with the terminator; the caller frees the block with CoTaskMemFree.
    size_t bytes = (fileName_.size() + 1) * sizeof(wchar_t);
    *fileName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    std::memcpy(*fileName, fileName_.c_str(), bytes);
    if (pmt) std::memset(pmt, 0, sizeof *pmt);
    return S_OK;
}

// Offers a single type, at index 0, and none until a picture has set the size. For 1920 x 1080 the
// sample size is 1920 * 1080 * 4 = 8294400 bytes.
bool StillSourceFilter::GetOutputType(OutputPin*, int index, MediaType& out) {
    if (index != 0 || width_ <= 0) return false;
    out = MediaType();
    AM_MEDIA_TYPE& mt = out.Get();
    mt.majortype = MEDIATYPE_Video;
    mt.subtype = alpha_ ? MEDIASUBTYPE_ARGB32 : MEDIASUBTYPE_RGB32;
    mt.bFixedSizeSamples = TRUE;
    mt.lSampleSize = ULONG(width_) * ULONG(height_) * 4;
    VIDEOINFOHEADER info{};
    info.rcSource = {0, 0, width_, height_};
    info.rcTarget = info.rcSource;
    info.AvgTimePerFrame = kFrameTime;
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    // A positive height means bottom-up rows, the order LoadPicture writes.
    info.bmiHeader.biHeight = height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = mt.lSampleSize;
    out.SetFormat(FORMAT_VideoInfo, &info, sizeof info);
    return true;
}

// The thread starts on leaving the stopped state, so a paused graph already gets its first
// picture; going from paused to running changes nothing here. seekLock_ keeps this apart from a
// seek, which also stops and starts the thread.
void StillSourceFilter::OnStateChange(FILTER_STATE from, FILTER_STATE to) {
    std::lock_guard<std::mutex> guard(seekLock_);
    if (to == State_Stopped) StopThread();
    else if (from == State_Stopped) StartThread();
}

void StillSourceFilter::StartThread() {
    if (thread_.joinable() || !output_ || !output_->IsConnected()) return;
    stopping_ = false;
    thread_ = std::thread([this] { StreamLoop(); });
}

// The order matters. stopping_ ends the loop, and the flush frees a Deliver that a paused renderer
// is holding, without which join could wait forever. The flush ends only after the join, so no old
// sample can follow it. Callers may hold seekLock_, because StreamLoop does not take it.
void StillSourceFilter::StopThread() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    output_->DeliverBeginFlush();
    thread_.join();
    output_->DeliverEndFlush();
    stopping_ = false;
}

// Sends the pictures from startIndex_ on. Sample times count from the start of this run, while
// media times and the segment count from the start of the sequence: after a seek to picture 10,
// that picture has sample time 0 to 400000 and media time 4000000 to 4400000.
void StillSourceFilter::StreamLoop() {
    size_t start = startIndex_;
    output_->DeliverNewSegment(REFERENCE_TIME(start) * kFrameTime, REFERENCE_TIME(files_.size()) * kFrameTime, 1.0);
    std::vector<uint8_t> pixels;
    for (size_t n = start; n < files_.size() && !stopping_; ++n) {
        // Picture 0 was decoded by Load and is taken from memory, so a still needs no file access
        // here.
        const std::vector<uint8_t>* picture = &first_;
        if (n != 0) {
            if (!LoadPicture(n, pixels)) break;  // a damaged picture ends the sequence
            picture = &pixels;
        }
        MediaSample* sample = MediaSample::Create(picture->size(), pool_);
        if (!sample) break;
        std::memcpy(sample->Data(), picture->data(), picture->size());
        REFERENCE_TIME t = REFERENCE_TIME(n - start) * kFrameTime;
        sample->SetTimes(t, t + kFrameTime);
        LONGLONG ms = REFERENCE_TIME(n) * kFrameTime, me = ms + kFrameTime;
        sample->SetMediaTime(&ms, &me);
        sample->SetSyncPoint(TRUE);
        sample->SetDiscontinuity(n == start);
        // Set before Deliver, which can block during a pause, so that GetCurrentPosition names the
        // picture being held.
        currentIndex_ = n;
        HRESULT hr = output_->Deliver(sample);
        sample->Release();
        // A flush or a refusal downstream ends the run at once, without an end of stream.
        if (hr != S_OK) return;
    }
    if (!stopping_) output_->DeliverEndOfStream();
}

HRESULT StillSourceFilter::GetCapabilities(DWORD* caps) {
    if (!caps) return E_POINTER;
    *caps = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
            AM_SEEKING_CanGetCurrentPos | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration;
    return S_OK;
}
HRESULT StillSourceFilter::GetDuration(LONGLONG* duration) {
    // A sequence of 50 pictures gives 50 * 400000 = 20000000, two seconds. With nothing loaded the
    // result is 0 and E_FAIL.
    if (!duration) return E_POINTER;
    *duration = files_.size() > 1 ? REFERENCE_TIME(files_.size()) * kFrameTime : 0;
    return files_.empty() ? E_FAIL : S_OK;
}
HRESULT StillSourceFilter::GetStopPosition(LONGLONG* stop) { return GetDuration(stop); }
HRESULT StillSourceFilter::GetCurrentPosition(LONGLONG* current) {
    if (!current) return E_POINTER;
    *current = REFERENCE_TIME(currentIndex_.load()) * kFrameTime;
    return S_OK;
}
// Moves to the picture that covers the target time; the stop position is ignored. Without
// positioning bits nothing changes, and bits other than absolute count *current from the current
// picture.
HRESULT StillSourceFilter::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG*, DWORD) {
    DWORD cpos = currentFlags & AM_SEEKING_PositioningBitsMask;
    if (!cpos) return S_OK;
    if (!current) return E_POINTER;
    std::lock_guard<std::mutex> guard(seekLock_);
    REFERENCE_TIME target = cpos == AM_SEEKING_AbsolutePositioning
                                ? *current
                                : REFERENCE_TIME(currentIndex_.load()) * kFrameTime + *current;
    // A target of 1000000 gives index 2, the picture that starts at 800000. Times below 0 go to
    // the first picture and times past the end to the last.
    size_t index = target <= 0 ? 0 : size_t(target / kFrameTime);
    if (index >= files_.size()) index = files_.empty() ? 0 : files_.size() - 1;
    bool running = thread_.joinable();
    // startIndex_ is not atomic, so it changes only while no thread runs. A seek in the stopped
    // state is just noted and takes effect at the next start.
    StopThread();
    startIndex_ = index;
    currentIndex_ = index;
    if (running) StartThread();
    return S_OK;
}
HRESULT StillSourceFilter::GetPositions(LONGLONG* current, LONGLONG* stop) {
    if (current) GetCurrentPosition(current);
    if (stop) GetStopPosition(stop);
    return S_OK;
}
HRESULT StillSourceFilter::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    if (earliest) *earliest = 0;
    if (latest) GetDuration(latest);
    return S_OK;
}
HRESULT StillSourceFilter::SetRate(double rate) { return rate > 0 ? S_OK : E_INVALIDARG; }
HRESULT StillSourceFilter::GetRate(double* rate) {
    if (!rate) return E_POINTER;
    *rate = 1.0;
    return S_OK;
}
HRESULT StillSourceFilter::GetPreroll(LONGLONG* preroll) {
    if (!preroll) return E_POINTER;
    *preroll = 0;
    return S_OK;
}

HRESULT StillSourceFilter::GetSourceText(char* text, int capacity) {
    if (!text || capacity <= 0) return E_POINTER;
    std::string name = files_.empty() ? "" : files_[0];
    size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // The text is cut to fit and always terminated: with a capacity of 8, name_0001.tga becomes
    // "name_00".
    std::snprintf(text, size_t(capacity), "%s", name.c_str());
    return S_OK;
}

HRESULT StillSourceFilter::GetStartTimecode(BYTE* hours, BYTE* minutes, BYTE* seconds, BYTE* frames) {
    if (hours) *hours = 0;
    if (minutes) *minutes = 0;
    if (seconds) *seconds = 0;
    if (frames) *frames = 0;
    return S_OK;
}

} // namespace dshow
