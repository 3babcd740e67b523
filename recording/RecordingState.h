#pragma once
// The state of an online recording that the recording buttons, the loops,
// the acquisition, the live views and the settings dialog's calibration
// share: the ring of the latest value columns with their time stamps and
// file marks, the requested and current recording state, and the flags the
// loops react to. The main window owns the one object and hands it to the
// recording part; everything here is window-thread state.
//
// Ownership: the object owns the columns of RingColumns.
#include "data/Messfeld.h"

#include <array>
#include <memory>
#include <string>

class CDblVec;

// What a reading that failed leaves in its element: the cell marker that
// every computation, painting and file skips, so that a missing reading
// never passes for a measured -1.
constexpr double RecordingMissingValue = MF_NO_VALUE;

class CRecordingState {
public:
    static constexpr int RingSlots = 300;
    // Slots that hold a column after an initialisation: the most lines one
    // block read of the acquisition can bring in a cycle.
    static constexpr int PreparedColumns = 59;
    // Recording states.
    enum : int {
        StateInitialising = 0,
        StateRunning = 1,
        StatePaused = 2,
        StateStopped = 3,
        StateResuming = 4,
        StateTableStart = 5,
    };
    static constexpr int StateCount = 6;
    // Text ids of the states, indexed by state.
    static constexpr int StateTexts[StateCount] = {1512, 1513, 1514, 1515, 1546, 1513};

    CRecordingState() = default;
    ~CRecordingState();
    CRecordingState(const CRecordingState&) = delete;
    CRecordingState& operator=(const CRecordingState&) = delete;

    // Deletes every column.
    void ClearRing();
    // The start-up fill: six columns of two zeros in slots 0 to 5, the next
    // column to fill is 6.
    void StartUpFill();
    // Deletes every column and gives the first count slots a column of
    // length zeros; RingIndex 0, RingWrapped 0, LinesTaken 0.
    void PrepareColumns(int count, int length);
    // Ring length, wrap position and the two file marks of a recorded field
    // of dimX lines of which overlap are shared with the next field.
    void SetRingGeometry(int dimX, int overlap);
    // Takes slot RingIndex for a new line stamped time (a column of length
    // zeros is made when the slot has none), advances RingIndex and returns
    // the column. At RingWrapAt (or the last slot) the index starts again at
    // 0 and RingWrapped rises.
    CDblVec* TakeSlot(double time, int length);
    // Gives back the slot taken last (a line that failed).
    void GiveBackSlot();
    // Ring slot of line k (1 the newest) for a ring of ringLength slots.
    static int LineSlot(int ringIndex, int k, int ringLength);

    // Number of bus ids from first to last, without the ids whose low hex
    // digit is F (0 for none): the sensors a range polls one by one.
    static int CountIds(int first, int last);
    // Values a data set of the sub-sensors first to last holds: n - n / 16
    // for the n ids, as the block read asks for them and the sensor answers
    // (0 for none).
    static int CountSubSensors(int first, int last);

    // --- the ring
    int RingIndex = 0;
    std::array<std::unique_ptr<CDblVec>, RingSlots> RingColumns {};
    std::array<double, RingSlots> RingTimes {};
    int RingLength = 0;
    int RingWrapAt = 0;
    int RingWrapped = 0;
    int RingMark1 = 0;
    int RingMark2 = 0;
    bool FreshStart = false;
    // Lines taken into the ring since it was prepared (less those given
    // back): unlike RingIndex it does not start again at a whole pass, so
    // a view shown once a pass still sees that the whole pass is new.
    long long LinesTaken = 0;

    // --- control
    struct State {
        int Current = StateStopped;
        int Requested = StateStopped;
    } MonitorState;
    bool StopRequested = false;
    bool PausePending = false;
    bool PauseNow = false;
    // A field file was written (single files); cleared at each running cycle.
    bool FieldWritten = false;
    // Set while a recording acquires (from its initialisation to its end).
    bool AcquisitionRunning = false;
    // Set by the acquisition when a field must end before its length (a
    // block read without records, a failed read).
    bool FieldEnd = false;
    int FileCounter = 0;
    int ArchiveFileNumber = 0;

    // --- what the initialisation found
    unsigned MeasuringConfiguration = 0;
    int MeasurementType = 0;
    int AdcChannel = 0;
    int SensorCount = 0;
    int SubSensorCount = 0;
    std::string BroadcastIdList;

    // --- the live image's results; no value (MF_NO_VALUE) while none is
    // known
    double LiveFieldMin = MF_NO_VALUE;
    double LiveFieldMax = MF_NO_VALUE;
    double LiveFieldMean = 0.0;
};
