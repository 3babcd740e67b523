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
    // The answer time-out in ms (-1 waits without time-out).
    virtual void SetTimeout(int ms) = 0;
};

// The main port as the acquisition's device.
class CPortDataSetDevice : public CDataSetDevice {
public:
    explicit CPortDataSetDevice(CComPortQEL2& port) : port_(port) {}
    bool ReadMeasurement(int& error, int type, int parameter, std::vector<int32_t>& values) override;
    bool ReadValueBlock(int& error, int first, int last, ValueBlockRequest& request,
                        std::vector<int32_t>& values) override;
    void SetBroadcast(const std::string& idList) override;
    void SetTimeout(int ms) override;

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
    // many out. (What it measured during a pause was measured after the
    // start and belongs to the recording.) The data sets kept are stamped
    // from the time of the start or resume on.
    void DropSensorBacklog(bool start);

private:
    int ReadSingle(bool calibrated);
    int ReadRange();
    int ReadPairs();
    int ReadCalibratedRange();
    int ReadBlocks(bool stream);
    int Unsupported();
    int Simulate();
    // The held data sets into the ring from slot 0 on, each through the
    // file schedule (only at the first acquisition after a resume); their
    // count.
    int StoreHeldDataSets();
    // How many of the received data sets at the front of a streamed frame
    // or a block (pending more held behind it) belong to the backlog of the
    // start.
    int BacklogInFrame(int received, int pending);
    // The time at which the sensor measured the n-th (from 0) of count data
    // sets it measured since the last one stored (measured at since): they
    // lie evenly between then and now, the newest now. A block or frame
    // brings the oldest of them; the sensor still holds the rest.
    static double MeasuredAt(int n, int count, double since, double now);

    // Opens ring column RingIndex (stamped now when stamp is set) and
    // advances RingIndex; null when the index is outside the ring.
    CDblVec* OpenColumn(bool stamp);
    // Opens the cycle's column and sends the measuring request every sensor
    // of the list hears; the polls that follow are answered one by one.
    CDblVec* StartPolls(int type, int parameter);
    void Store(CDblVec* column, int& w, int64_t raw);
    void StoreMissing(CDblVec* column, int& w);
    void ReportFailure(int row, int error);
    // The status row of the G-th polled sensor of a range or of pairs.
    int PolledSensorRow(int g) const;
    bool NeedsDelay(int type) const;
    void Delay();
    void Refuse();

    CRecordingState& state_;
    CDataSetDevice& device_;
    CRecordingHost& host_;
    DataSetSettings settings_;
    AbcCoefficients coefficients_;
    std::vector<int32_t> values_;
    int blockFlags_ = 0;
    int setsPerRequest_ = 0;
    // The backlog of a stream read's start: the first frame is still to
    // tell what the sensor held; the data sets still to drop; whether the
    // count so far was cut at the pending count's top (more may follow).
    bool backlogAwaited_ = false;
    int backlogLeft_ = 0;
    bool backlogCut_ = false;
    // A block read's first request after the start asks only for the count
    // of the data sets the sensor holds.
    bool countBacklog_ = false;
    // When the sensor measured the last data set stored (or the start).
    double lastMeasured_ = 0;
    std::minstd_rand random_;
    std::function<void(int slot)> stored_;
    std::vector<HeldDataSet> held_;
};
