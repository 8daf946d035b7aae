#pragma once
#include "runtime/RunGuard.h"

#include <QStringList>
#include <QWidget>
#include <array>

class Caption;
class QCheckBox;
class QIODevice;
class QComboBox;
class QLineEdit;
class QListWidget;
class ctlList;
class isButton;

// The draw export window: a period and a set of wheels give a preview of the archive's draws,
// which is written, field by field with the chosen separator, to a text file.
class fEstrattore : public QWidget {
    Q_OBJECT
public:
    explicit fEstrattore(QWidget* parent = nullptr);
    ~fEstrattore() override;

    // Both date boxes from the first and the last draw of the archive; empty when there is none.
    void setDateStart2End();

    // The handlers, as the controls run them.
    void cmbElapsedTime_Click();
    void chkTutte_Click();
    void lstRuote_ItemCheck();
    void cmdZozuz_Click();
    void cmdCercaNumeri_Click();
    void lstRes_ColumnClick(int lCol);
    void cmdExport_Click();

    // The aliases of a comma list, each between apostrophes: "BA,RM" gives "'BA','RM'".
    static QString formatRuoteToSql(const QString& aliases);
    // The lines of the export file for the preview as it stands, line ends included.
    QString exportText() const;
    // Writes the preview to `path` as a whole; false (the error shown) when it cannot be written.
    bool writeExportFile(const QString& path) const;
    bool searchRunning() const { return m_guard.isRunning(); }

protected:

private:
    void buildControls();
    void setParam();
    void initList();
    void resizeControls();
    bool vrfRuote();
    void CaricaDati(rt::RunGuard::Run& run);
    QString wheelCondition() const;
    QString GetExportFileName();
    // The export file's lines, as UTF-8 bytes, line ends included; false when `out` refuses a write.
    bool writeExportLines(QIODevice& out) const;

    bool m_loaded = false;
    bool m_busy = false;

    QWidget* m_surface = nullptr; // the design, scrolled when the window is cut
    QWidget* m_picHeader1 = nullptr;
    QWidget* m_Picture3 = nullptr;
    QWidget* m_Picture1 = nullptr;
    QWidget* m_Picture2 = nullptr;
    QWidget* m_picCmd1 = nullptr;
    QComboBox* m_cmbElapsedTime = nullptr;
    QLineEdit* m_dtpDa = nullptr;
    QLineEdit* m_dtpA = nullptr;
    Caption* m_lblCounter = nullptr;
    isButton* m_cmdZozuz = nullptr;
    QCheckBox* m_chkTutte = nullptr;
    QListWidget* m_lstRuote = nullptr;
    ctlList* m_lstRes = nullptr;
    std::array<QCheckBox*, 8> m_chkFields2Export{};
    QLineEdit* m_txtSep = nullptr;
    QCheckBox* m_chkSort = nullptr;
    isButton* m_cmdCercaNumeri = nullptr;
    isButton* m_cmdExport = nullptr;

    rt::RunGuard m_guard;
};

namespace ArchiveWindows {
// A new draw export window, for the window factory.
QWidget* newExportWindow();
} // namespace ArchiveWindows
