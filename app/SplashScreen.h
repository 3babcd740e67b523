#pragma once
// The splash screen: the program name and version, shown from the start of
// the program for at least 2.5 seconds while the main window and the settings
// are built. The same form serves the main window as its info view (menu
// Help, Info), with a close button, and as the last screen of a start that
// cannot complete.
#include <QDialog>

#include <cstdint>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;

// The program's full version, as the info view shows it.
inline constexpr const char* ProgramFullVersion = "3.25.2";

class TSplashScreen : public QDialog {
public:
    static constexpr int ClientWidth = 344;
    static constexpr int ClientHeight = 217;
    // The start view stays at least this long after construction.
    static constexpr std::uint32_t MinimumShowMs = 2500;

    explicit TSplashScreen(QWidget* owner = nullptr);
    ~TSplashScreen() override;

    // Handlers.
    void Timer1Timer();
    void WebadressClick();
    void Button_closeClick();

    // Turns the form into its info view: full version, its label, regular
    // 8-point type and a visible close button; stops the timer.
    void PrepareInfoView();

    QWidget* Panel1;
    QLabel* Logo;
    QLabel* Splash_Progname;
    QLabel* Label1;
    QLabel* Label0;
    QLabel* Webadress;
    QPushButton* Button_close;
    QTimer* Timer1;

    // The millisecond clock (32 bits) at the end of construction.
    std::uint32_t StartTime = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The splash screen of the program, or nullptr when it could not be created.
extern TSplashScreen* SplashScreen;

// Creates, shows and paints the splash screen (a failure is ignored), then
// pauses 300 ms so that it is seen before the long work of the start.
void ShowSplashScreen();
