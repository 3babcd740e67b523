#pragma once
// The device traffic of one cycle of the archive recording: each data set
// read becomes one ring column with its time stamp, every raw value turned
// into a recorded value by the sensor row's coefficients a, b, c. The method
// follows the measuring configuration found at the start: one sensor read
// on request (retried), a range of sensors or transmissive pairs polled
// after a broadcast request, or blocks of data sets stored or streamed by a
// sensor with sub-sensors. Runs on the window thread; the device commands
// keep the windows alive while they wait.
#include "recording/Acquisition.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

struct ValueBlockRequest;

// The device commands the acquisition speaks, so that it can run against
// the main port or a test's device.
class CDataSetDevice {
public:
    virtual ~CDataSetDevice() = default;
    // A measurement request of a type with one parameter; values gets the
    // answer's values.
    virtual bool ReadMeasurement(int& error, int type, int parameter, std::vector<int32_t>& values) = 0;
    // A block of data sets of the sub-sensors first to last.
    virtual bool ReadValueBlock(int& error, int first, int last, ValueBlockRequest& request,
                                std::vector<int32_t>& values) = 0;
    // The next request goes to every sensor unanswered; the later ones poll
    // the ids of the list (two hex digits each, blank-separated) in turn.
    virtual void SetBroadcast(const std::string& idList) = 0;
    // The sensor polled last is polled once more by the next request.
    virtual void PollAgain() = 0;
    // Whether a request can still go out (a closed port carries none).
    virtual bool Connected() const { return true; }
    // The answer time-out in ms (-1 waits without time-out).
    virtual void SetTimeout(int ms) = 0;
    // Device setting index of the sensor addressed; false when it could not
    // be read (a device that cannot tell it).
    virtual bool ReadSetting(int& error, int index, uint16_t& value)
    {
        (void)index;
        (void)value;
        error = 0;
        return false;
    }
};

// The main port as the acquisition's device.
class CPortDataSetDevice : public CDataSetDevice {
public:
    explicit CPortDataSetDevice(CComPortQEL2& port) : port_(port) {}
    bool ReadMeasurement(int& error, int type, int parameter, std::vector<int32_t>& values) override;
    bool ReadValueBlock(int& error, int first, int last, ValueBlockRequest& request,
                        std::vector<int32_t>& values) override;
    void SetBroadcast(const std::string& idList) override;
    void PollAgain() override;
    bool Connected() const override;
    void SetTimeout(int ms) override;
    bool ReadSetting(int& error, int index, uint16_t& value) override;

private:
    CComPortQEL2& port_;
};

struct DataSetSettings {
    AcquisitionSettings Sensors;
};

class CDataSetAcquisition {
public:
    // The rows of the sensor status table (row 0 its header).
    static constexpr int StatusRows = 32;
    // The ratio readings are scaled by the reference to this.
    static constexpr int RatioScale = 4000;

    CDataSetAcquisition(CRecordingState& state, CDataSetDevice& device, CRecordingHost& host,
                        const DataSetSettings& settings, const AbcCoefficients& coefficients);

    // The settings and coefficients of the next recording (the block
    // read's flags stay).
    void Configure(const DataSetSettings& settings, const AbcCoefficients& coefficients);

    // One cycle: the number of ring columns filled as the file schedule
    // counts them (the single-sensor methods count 0 although they fill one).
    int AcquireDataSet();

    // Called after each data set a block read stores, with the ring slot it
    // went to: the archive recording writes the files that became due there,
    // before a block that reaches past a file's window overwrites columns
    // not yet written. Empty: blocks are counted only in the result.
    void SetDataSetStored(std::function<void(int slot)> stored) { stored_ = std::move(stored); }

    // The block read's flags of the next request (0x40 first, 0x80 after a
    // success, 0 after a failure); they last across recordings.
    int BlockFlags() const { return blockFlags_; }

    // Data sets taken before a pause that no file holds yet (their time and
    // values): the first acquisition after the resume stores them first, as
    // if they came then, since the sensor does not send them again.
    struct HeldDataSet {
        double time = 0;
        std::vector<double> values;
    };
    void HoldForResume(std::vector<HeldDataSet> held) { held_ = std::move(held); }
    // The held data sets no acquisition has stored yet (the recording ended
    // right after the resume); none are held after.
    std::vector<HeldDataSet> TakeHeld()
    {
        std::vector<HeldDataSet> held;
        held.swap(held_);
        return held;
    }

    // A start (start set) or resume of a block or stream read: the sensor
    // may still hold data sets it measured before. A streaming sensor holds
    // what the line could not take; the listens that follow drop them, told
    // apart by the sensor's own count of the data sets it still holds
    // behind each frame. A sensor read by blocks keeps every data set it
    // measured since it was last read: at a start the first request asks
    // for none, only for that count, and the reads that follow leave that
    // many out. When the count stands at its top (the sensor may hold
    // more), the data sets read are kept aside until the count falls below
    // it: the sensor then holds the backlog plus what it measured since the
    // start, which its measurement period (device setting 6) tells. (What it
    // measured during a pause was measured after the start and belongs to
    // the recording.)
    //
    // Each data set kept is stamped by the sensor's count: what it held at
    // each request tells how many it had measured by then, and the data
    // sets measured between two requests lie evenly between them. A pause
    // of a block read keeps that count, so the data sets measured during
    // the pause are stamped across it; a stream's resume starts it anew.
    void DropSensorBacklog(bool start);

private:
    int ReadSingle(bool calibrated);
    int ReadRange();
    int ReadPairs();
    int ReadCalibratedRange();
    int ReadBlocks(bool stream);
    // How many data sets at the start of a block read's answer (received
    // of them, pending behind) are the block stored last, sent again.
    int SetsSentAgain(const std::vector<int32_t>& answer, int received, int pending) const;
    int Unsupported();
    int Simulate();
    // The held data sets into the ring from slot 0 on, each through the
    // file schedule (only at the first acquisition after a resume); their
    // count.
    int StoreHeldDataSets();
    // The data sets of a frame that belong to the recording (values, a
    // data set after another) from the received ones at the front of a
    // streamed frame or a block (pending more held behind it, the sensor's
    // count at time at): those of the start's backlog are left out, and
    // while the backlog's size is not known yet they are kept aside.
    std::vector<int32_t> SetsAfterBacklog(int received, int pending, double at);
    // The backlog's size once the count has fallen below its top, from
    // the counts since (heldCounts_); false while the sensor's counts leave
    // it open which of two sizes it is (the next counts tell).
    bool BacklogFromCounts(int& backlog) const;
    // The sensor's measurement period in ms, from device setting 6 (the
    // high byte in 10 ms), asked again after a failed answer; 0 when it
    // cannot be read (the status row and the memo say so).
    int ReadMeasurementPeriod();
    // The time at which the sensor measured the recording's data set n
    // (from 0 since the start), from the counts it gave.
    double MeasuredAt(long long n);

    // Opens ring column RingIndex (stamped now when stamp is set) and
    // advances RingIndex; null when the index is outside the ring.
    CDblVec* OpenColumn(bool stamp);
    // Opens the cycle's column and measures with every sensor of the list:
    // the answers of the polls, one per sensor in the order polled.
    CDblVec* MeasureOnBus(int type, int parameter, std::vector<PolledAnswer>& answers);
    void Store(CDblVec* column, int& w, int64_t raw);
    void StoreMissing(CDblVec* column, int& w);
    void ReportFailure(int row, int error);
    // A polled sensor's read: its failure, or that it answers again.
    void ReportRead(int row, bool ok, int error);
    // The status row of the G-th polled sensor of a range or of pairs.
    int PolledSensorRow(int g) const;
    bool NeedsDelay(int type) const;
    void Delay();
    void Refuse();

    CRecordingState& state_;
    CDataSetDevice& device_;
    CRecordingHost& host_;
    CSensorStatusRows status_ {host_};
    DataSetSettings settings_;
    AbcCoefficients coefficients_;
    std::vector<int32_t> values_;
    CBroadcastPolls polls_;
    int blockFlags_ = 0;
    int setsPerRequest_ = 0;
    // The block of data sets a block read stored last, as the sensor sent
    // it, and the count it held behind it: a request that would acknowledge
    // it may not have been heard, and the sensor then sends it again.
    std::vector<int32_t> lastBlock_;
    int lastPending_ = 0;
    // The request that failed last acknowledged that block: an answer that
    // brings it again cannot be the late answer to that request, which
    // would bring the block after it.
    bool acknowledgementFailed_ = false;
    // The backlog of a stream read's start: the first frame is still to
    // tell what the sensor held; the data sets still to drop; whether the
    // count so far was cut at the pending count's top (its size is not
    // known yet).
    bool backlogAwaited_ = false;
    // A stream's listening since its start or resume has not had a whole
    // frame yet: it may begin inside one the sensor was sending.
    bool joining_ = false;
    int backlogLeft_ = 0;
    bool backlogCut_ = false;
    // A block read's first request after the start asks only for the count
    // of the data sets the sensor holds.
    bool countBacklog_ = false;
    // That count failed (it is asked again at the next cycle), first asked
    // at countAskedAt_; what the count proves the backlog to be at least.
    bool countFailed_ = false;
    double countAskedAt_ = 0;
    int backlogFloor_ = 255;
    // The period was asked for and could not be read.
    bool periodLost_ = false;
    // While the backlog's size is not known: the data sets read meanwhile
    // (values, set after set) and their number; the time of the start and
    // the sensor's measurement period (ms; 0 not known).
    std::vector<int32_t> asideValues_;
    int asideSets_ = 0;
    double startedAt_ = 0;
    int periodMs_ = 0;
    // Once the count has fallen below its top: at each request since (ms
    // after the start) how many data sets the sensor held from the first
    // one kept aside on.
    struct HeldCount {
        double ms = 0;
        int held = 0;
    };
    std::vector<HeldCount> heldCounts_;
    // The sensor's count: by time `at` it had measured `measured` data sets
    // of the recording. Kept from the one before the next data set to stamp.
    struct CountMark {
        double at = 0;
        long long measured = 0;
    };
    std::vector<CountMark> marks_;
    // The recording's data sets received so far, and the last stamp given.
    long long taken_ = 0;
    double lastStamp_ = 0;
    std::minstd_rand random_;
    std::function<void(int slot)> stored_;
    std::vector<HeldDataSet> held_;
};
