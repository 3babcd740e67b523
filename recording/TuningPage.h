#pragma once
// The tuning page of the recording page: while one sensor measures
// triggered data sets for a one-layer 2D recording, the user sets its
// measurement period (the high byte of device setting 6, in 10 ms) as the
// material velocity at which one measurement falls on each x-grid step. The
// page is filled when the port connects; a period changed there is written
// to the sensor when a recording starts or resumes.
#include "recording/RecordingGeometry.h"

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QWidget;
class TStringGrid;
class CTrackBar;

// The sensor's settings as the page reads and writes them.
class CTuningDevice {
public:
    virtual ~CTuningDevice() = default;
    virtual void SetPeerId(int id) = 0;
    virtual bool ReadSetting(int& error, int index, uint16_t& value) = 0;
    virtual bool WriteSetting(int& error, int index, int value) = 0;
};

class CComPortQEL2;

// The main port as the tuning page's device.
class CPortTuningDevice : public CTuningDevice {
public:
    explicit CPortTuningDevice(CComPortQEL2& port) : port_(port) {}
    void SetPeerId(int id) override;
    // Sent again while its answer is lost or spoiled on the line.
    bool ReadSetting(int& error, int index, uint16_t& value) override;
    bool WriteSetting(int& error, int index, int value) override;

private:
    CComPortQEL2& port_;
};

struct TuningSettings {
    int SensorIdFirst = 1;
    int SensorIdLast = 1;
    int MonitorTrigger = 1;
    RecordingGeometry Geometry;
};

// The page's controls (owned by the recording page).
struct TuningControls {
    QWidget* Group = nullptr;
    TStringGrid* List = nullptr;
    CTrackBar* Value = nullptr;
    QLabel* ValueLabel = nullptr;
    QLabel* NameLabel = nullptr;
    // Beside the group: why no list is shown, while none is.
    QLabel* Reason = nullptr;
};

// What keeps the page from showing a list.
enum class TuningBlock { None, NotConnected, NotOneSensor, NotOneLayer, NotPeriodicTrigger, MethodUnread, OtherMethod, PeriodUnread };

class CTuningPage {
public:
    // current gives the monitor's settings as they are now; without it the
    // settings of the last fill count as current.
    CTuningPage(const TuningControls& controls, CTuningDevice& device,
                std::function<TuningSettings()> current = nullptr);

    // Fills the page from the connected sensor; the page stays hidden when
    // tuning is not possible. Always false.
    bool FillTuningList(const TuningSettings& settings);
    // The track bar moved: shows the period and velocity; the sensor is not
    // written here.
    void TrackBarChanged();
    // Writes a period changed since filling to setting 6, keeping its low
    // byte; true when the write succeeded. A list filled for other sensors or
    // another trigger or view than the monitor's now is filled again from
    // the sensor now configured, and nothing is written.
    bool ReadTuningChanges();
    // No list (the port closed, a trigger that reads no single sensor): the
    // group hidden, the reason said.
    void ShowNoList(TuningBlock why);
    // The captions of a filled list, or the reason for none, in the current
    // language.
    void LanguageChanged();
    // Why the page shows no list, with the settings that let a sensor be
    // tuned, in the current language; detail is the read's error code or
    // the sensor's measurement method.
    static std::string ReasonText(TuningBlock block, int detail = 0);

    // Material velocity in m/min for a period p (10 ms).
    static double Velocity(int rasterX, int period);
    // The period in setting 6 (1 when the high byte is 0).
    static int PeriodOf(uint16_t setting6);

private:
    bool SingleSensor2D() const;
    void WriteCaptions();
    // The page shows no list, and says why.
    bool Blocked(TuningBlock block, int detail = 0);

    TuningControls controls_;
    CTuningDevice& device_;
    std::function<TuningSettings()> current_;
    TuningSettings settings_;
    int filledPeriod_ = -1;
    TuningBlock block_ = TuningBlock::NotConnected;
    int blockDetail_ = 0;
};
