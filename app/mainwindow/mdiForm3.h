#pragma once
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class Caption;
class cLotto;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class isButton;
namespace ui {
class ImageList;
}

// The main window: a small borderless window with the launch buttons of the analysis windows,
// the archive update, "Chiudi finestre" and "Esci", a title line the analysis windows write, a
// status line every long operation writes, an "On Top" switch and a collapse button that
// shrinks it to a blinking menu button. Closing it ends the program.
class mdiForm3 : public QWidget {
    Q_OBJECT
public:
    // Work that other parts of the program plug into the main window.
    struct Hooks {
        // "Aggiorna estr.": the archive update.
        std::function<void(mdiForm3&)> archiveUpdate = {};
        // "Chiudi finestre" during the archive update: the update stops.
        std::function<void(mdiForm3&)> stopArchiveUpdate = {};
        // The program-update check of the load, when "Update automatico" is on; false ends
        // the program (an installer was started).
        std::function<bool(mdiForm3&)> updateCheck = {};
    };
    static void setHooks(Hooks hooks);

    // Builds the window and its controls, hidden, and registers it as a loaded window.
    mdiForm3();
    ~mdiForm3() override;

    // The loaded main window, or nullptr.
    static mdiForm3* instance();

    // The load handler: look, place, "On Top", status line binding, update check. False when
    // the program must end (the update check started an installer).
    bool Form_Load();
    // Start-up shows the window last; its "On Top" switch takes effect now.
    void showFromStartup();

    // Helpers for the other windows: the title line, and the topmost state around their modal
    // windows (off while they run, then back to what "On Top" says). Nothing without a main window.
    static void setTitleLine(const QString& text);
    static void LeaveTopmost();
    static void RestoreTopmost();

    // The handlers of the controls, as a click runs them.
    void cmdStorico_Click();
    void cmdFrequenze_Click();
    void cmdSistemi_Click();
    void cmdAmbiTerni_Click();
    void cmdStatistiche_Click();
    void cmdAI_Click();
    void cmdCirratoSis_Click();
    void cmdMarkov_Click();
    void cmdEsportaEstr_Click();
    void cmdUpdate_Click();
    void cmdCloseAll_Click();
    void cmdExit_Click();
    void cmdCapMinimize_Click();
    void cmdMenu_Click();
    void chkOnTop_Click();
    void chkUpdate_Click();
    void cmdAbout_Click();
    void tmrLighter_Timer();
    // The archive object whose loading progress the status line shows. Nothing in the program
    // assigns one, so the handler runs only for an object set here.
    std::shared_ptr<cLotto> LottoTemp() const { return m_LottoTemp; }
    void setLottoTemp(std::shared_ptr<cLotto> lotto);
    void LottoTemp_LoadingProgress(int recPos, int recCount);
    // A mouse move over the window's own surface with `button` (1 left, 2 right, 4 middle).
    void Form_MouseMove(short button);

    // The remembered position (left and top in twips): where collapsing puts the window.
    QPoint rememberedPosition() const { return m_remembered * 15; }
    bool isCollapsed() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    static mdiForm3* switchableMainWindow();
    void buildDesign();
    void loadSteps();
    void launch(const QString& formName, const QString& tag);
    void setBackground(quint32 bgr);
    void placeWithoutRemembering(const std::function<void()>& move);
    void rememberPosition();
    void closeConnectorWhenSafe();

    QCheckBox* m_chkOnTop = nullptr;
    QPushButton* m_cmdCapMinimize = nullptr;
    QPushButton* m_cmdCapExit = nullptr;
    isButton* m_cmdMenu = nullptr;
    QWidget* m_picPanel = nullptr;
    Caption* m_capTitle = nullptr;
    Caption* m_capStatBar = nullptr;
    QLabel* m_Picture1 = nullptr;
    QCheckBox* m_chkUpdate = nullptr;
    isButton* m_cmdAbout = nullptr;
    isButton* m_cmdNumeriSpia = nullptr;
    QTimer* m_tmrLighter = nullptr;
    ui::ImageList* m_imgLittle2 = nullptr;
    ui::ImageList* m_imgBig2 = nullptr;

    std::shared_ptr<cLotto> m_LottoTemp;
    QMetaObject::Connection m_LottoTempProgress;
    QPointer<QWidget> m_keyboardBeforeCollapse; // the control the keyboard goes back to on restore
    QPoint m_remembered;          // pixels
    bool m_followDrag = false;    // moves now come from a drag: they are remembered
    bool m_dragArmed = false;     // a press on the surface that has not started its drag yet
    bool m_closing = false;       // the closing sequence has run
};
