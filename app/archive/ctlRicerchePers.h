#pragma once
#include "ui/widgets/GridModel.h"

#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class Caption;
class QLineEdit;
class cConnectionDB;
class cLotto;
class ctlList;
class isButton;

// The user's saved number searches: lists them with how many draws brought each out since its
// start date, hands a picked one to the host (RecordSelected), stores the host's filter as a new
// search or over the picked one (the host answers SaveClick by filling the five values and
// calling SaveRicercaPers), and deletes the ticked ones.
class ctlRicerchePers : public QWidget {
    Q_OBJECT
public:
    explicit ctlRicerchePers(QWidget* parent = nullptr);
    ~ctlRicerchePers() override;

    qint32 RowItemData(int lRow) const;
    qint32 GetIdSelected() const { return m_idSelected; }
    QString Numbers() const { return m_numbers; }
    void setNumbers(const QString& s) { m_numbers = s; }
    int Rows() const { return m_rows; }
    QString Ruote() const { return m_ruote; }
    void setRuote(const QString& s) { m_ruote = s; }
    short combinazione() const { return m_combinazione; }
    void setcombinazione(short i) { m_combinazione = i; }
    QString DataDa() const { return m_dataDa; }
    void setDataDa(const QString& s) { m_dataDa = s; }
    QString DataA() const { return m_dataA; }
    void setDataA(const QString& s) { m_dataA = s; }
    std::shared_ptr<cConnectionDB> ActiveConnection() const { return m_connection; }
    void setActiveConnection(std::shared_ptr<cConnectionDB> cnNew);
    ui::GridCell cell(int lRow, int lCol);

    void CaricaRicerchePersonalizzate();
    // True when stored; a failure is shown in the error box, with why when the user can act on it.
    bool SaveRicercaPers();

    // The handlers, as the controls run them.
    void listRicerchePers_SelectionChange(int lRow, int lCol);
    void cmdSaveRicercaPers_Click();
    void cmdSaveNewRicercaPers_Click();
    void cmdDeleteRicercaPers_Click();
    void cmdClearRicerchePers_Click();
    void cmdCheckRicerchePers_Click();
    void cmdUncheckRicerchePers_Click();

signals:
    void RecordSelected(int lRow, int lCol, qint32 ItemData, const QString& dtSave, const QString& dtDa,
                        const QString& dtA, const QString& Descrizione, const QString& numeri, const QString& Ruote,
                        short combinazione);
    void SaveClick(bool bNewRecord);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // A saved search as the list shows it; its outcome is empty when it could not be counted.
    struct Listed {
        qint32 id;
        QString saved, description, numbers, outcome;
    };
    // What a load read: every saved search (nothing when they could not be read) and whether the
    // list was read to its end.
    struct Searches {
        std::optional<std::vector<Listed>> rows;
        bool whole = false;
    };
    void initList();
    // Reads every saved search and counts its outcomes; nothing is shown yet.
    Searches readSearches();
    // The list as read: emptied, then the searches read with their counts.
    void showSearches(const Searches& found);
    // Counts the outcome of each search, up to the first that fails.
    void verificaEsitoRicPers(std::vector<Listed>& searches);
    // Whether the search is stored; nothing when it could not be read.
    std::optional<bool> searchExists(qint32 id);
    // Highlights the picked search's row, without raising a pick; none when it is not listed.
    void showPicked();

    std::shared_ptr<cLotto> m_lotto;
    std::shared_ptr<cConnectionDB> m_connection;
    qint32 m_idSelected = 0;
    bool m_storeAsNew = false; // while the store-as-new button's SaveClick runs
    int m_rows = 0;
    QString m_numbers;
    QString m_ruote;
    short m_combinazione = 0;
    QString m_dataDa;
    QString m_dataA;

    QWidget* m_picRicercaPersonal;
    Caption* m_title;
    ctlList* m_listRicerchePers;
    QWidget* m_picCmd;
    isButton* m_cmdCheckRicerchePers;
    isButton* m_cmdUncheckRicerchePers;
    isButton* m_cmdDeleteRicercaPers;
    QWidget* m_Picture4;
    QLineEdit* m_dtpModifica;
    QLineEdit* m_txtDescRicercaPers;
    isButton* m_cmdClearRicerchePers;
    isButton* m_cmdSaveNewRicercaPers;
    isButton* m_cmdSaveRicercaPers;
};
