#pragma once
// The measurement simulation of the device-setup control sheet: while it
// runs, a timer sweeps the connected device's transmitter twice a second,
// draws the response over frequency in the curve page's chart, picks the
// value the device would measure under the shown curve's algorithm, maps it
// through the shown curve and shows the result with its unit, the device
// temperature and, on request, the analog output's current. Up to ten
// results go into a protocol on the clipboard.
//
// The group box and its controls belong to this class; the device-setup
// part places the box on its control sheet, gives it its width while the
// curve page shows a device's set, and locks the rest of the page through
// the host while a sweep runs. The arithmetic is SweepMath.h.
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

class CCurvePage;
class CParaSet;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

#include "devicesetup/SweepMath.h"

class CSweepSimulation : public QObject {
public:
    struct Host {
        // The parameter set the curve page shows.
        std::function<CParaSet*()> ParaSet;
        // true at the start of a sweep: the file choice, the parameter tab
        // and the write buttons are locked; false at its stop: they are
        // unlocked and the shown node is selected again.
        std::function<void(bool running)> Lock;
        std::function<void(const std::string&)> SetClipboardText;
    };

    // Button tags: the state of the simulation.
    static constexpr int StoppedTag = 5888;
    static constexpr int RunningTag = 5889;

    CSweepSimulation(QWidget* parent, CCurvePage* curvePage, QPlainTextEdit* infoMemo, Host host);
    ~CSweepSimulation() override;

    void DeviceSetup_SimulationButtonClick();
    // Before the caller leaves the page or closes the port: ends a running
    // sweep as the stop button does, the device's measuring curve restored
    // while the port is still open, and true. False while a tick or the
    // button's start or stop still waits for the device (the call came from
    // inside that wait): the sweep ends once it is done, and then leave runs.
    bool EndBeforeLeaving(std::function<void()> leave);
    void TimerDeviceSetupSimulationTimer();
    void Label_ProtokollClick();
    bool Running() const;
    // The captions of the button and of the protocol label in the current
    // language.
    void LanguageChanged();

    QGroupBox* DeviceSetup_GroupBoxSimulation;
    QPushButton* DeviceSetup_SimulationButton;
    QComboBox* CB_SimuWobbelRange;
    QCheckBox* CheckBox_ShowDAC;
    QLabel* DeviceSetup_SimuResult;
    QLabel* DeviceSetup_DeviceTemp;
    QLabel* Label_Protokoll;
    QTimer* TimerDeviceSetupSimulation;
    SimulationProtocol SimuProtocolList;
    // Whether the user's level offers the simulation (from level 2 on).
    bool Offered = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Parameters;
    void Start();
    void Stop();
    // What the stop does beyond ending the sweeps: the device's measuring
    // curve back, the page unlocked and cleared.
    void FinishStop();
    // The leave a caller asked for while the device was busy, once the
    // sweep has ended.
    void LeaveIfAsked();
    // Whether the device the sweeps go to must be asked who it is before
    // the next sweep: not found yet, the line failed since, the port was
    // opened again, or the line has been idle.
    bool IdentityDue(const CParaSet& set) const;
    // The device answered as the set's own (now, on this opening of the port).
    void DeviceSeen(const CParaSet& set);
    // A tick that failed: the error in the info memo; the next tick tries again.
    void TickFailed(int error);
    // One tick with its closing message processing; false when the timer
    // must stay off.
    bool RunTick();
    // One tick; false when the timer must stay off.
    bool Tick();
    // Sweeps the device and adds the points to the sweep curve; false with
    // the error text in the info memo.
    bool SweepInto(const SweepBand& band, int fullScale, bool clearFirst);
    void ClearSeries();
    Parameters Read(const CParaSet& set) const;

    CCurvePage* page_;
    QPlainTextEdit* memo_;
    Host host_;
    // A tick runs (its device commands let messages through, so a stop
    // click can come in the middle of one).
    bool ticking_ = false;
    // A stop came during a tick; it finishes when the tick is done.
    bool stopAfterTick_ = false;
    // The button's start or stop runs (its device commands let messages
    // through).
    bool switching_ = false;
    // Where the device was last found on the line: the clock's time and the
    // port's opening (deviceSeen_ false: to be asked).
    bool deviceSeen_ = false;
    uint64_t deviceSeenAt_ = 0;
    uint64_t deviceSeenOn_ = 0;
    std::function<void()> leaveAfterStop_;
};
