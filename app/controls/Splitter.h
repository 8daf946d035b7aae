#pragma once
#include <QFrame>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <optional>

// The pane divider: places two controls of the host window, named by Child1 and Child2, on either
// side of a bar the user drags, and raises Resize after every re-arrangement. Lengths are twips
// (15 to a pixel); colours are 0xBBGGRR values. The bar takes no focus; Esc during a drag puts it
// back. Screen readers read it as a separator named "Divisore".
class Splitter : public QWidget {
    Q_OBJECT
public:
    // The values a window's design gives a splitter; what it leaves unset reads its default.
    // stored() turns it into the stored properties, so that no window spells a stored name.
    struct Design {
        std::optional<int> BorderStyle{};
        std::optional<int> SplitterAppearance{};
        std::optional<int> SplitterBorder{};
        std::optional<qint32> SplitterColor{};
        std::optional<int> Orientation{};
        std::optional<int> SplitterSize{};
        std::optional<int> Maintain{};
        std::optional<int> SplitterPos{};
        std::optional<float> RatioFromTop{};
        std::optional<QString> Child1{};
        std::optional<QString> Child2{};
        std::optional<int> MaxSize{};
        std::optional<int> MaxSizeAppliesTo{};
        std::optional<int> MinSize1{};
        std::optional<int> MinSize2{};
        std::optional<int> MinSizeAux{};
        std::optional<bool> AllowResize{};
        std::optional<bool> LiveUpdate{};

        QVariantMap stored() const;
    };

    explicit Splitter(QWidget* parent = nullptr);
    ~Splitter() override;

    int BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int v);
    int SplitterAppearance() const { return m_appearance; }
    void setSplitterAppearance(int v);
    int SplitterBorder() const { return m_splitterBorder; }
    void setSplitterBorder(int v);
    qint32 SplitterColor() const { return m_color; }
    void setSplitterColor(qint32 v);
    int Orientation() const { return m_orientation; }
    void setOrientation(int v);
    int SplitterSize() const { return m_size; }
    void setSplitterSize(int v);
    int Maintain() const { return m_maintain; }
    void setMaintain(int v);
    int SplitterPos() const { return m_pos; }
    void setSplitterPos(int v);
    int CurrSplitterPos() const;
    float RatioFromTop() const { return m_ratio; }
    void setRatioFromTop(float v);
    float CurrRatioFromTop() const { return m_currRatio; }
    QString Child1() const { return m_child1; }
    void setChild1(const QString& v);
    QString Child2() const { return m_child2; }
    void setChild2(const QString& v);
    int MaxSize() const { return m_maxSize; }
    void setMaxSize(int v);
    int MaxSizeAppliesTo() const { return m_maxAppliesTo; }
    void setMaxSizeAppliesTo(int v);
    int MinSize1() const { return m_min1; }
    void setMinSize1(int v);
    int MinSize2() const { return m_min2; }
    void setMinSize2(int v);
    int MinSizeAux() const { return m_minAux; }
    void setMinSizeAux(int v);
    bool AllowResize() const { return m_allowResize; }
    void setAllowResize(bool v);
    bool LiveUpdate() const { return m_live; }
    void setLiveUpdate(bool v);

    // The properties stored with the host window: read in order through the write accessors
    // (a missing name takes its default), written without those equal to their defaults.
    void readProperties(const QVariantMap& stored);
    QVariantMap writeProperties() const;

    // Inner length and aux size (twips) as the last resize left them.
    int innerLength() const;
    int auxSize() const { return m_aux; }
    float PosToRatio(int total, int pos) const;
    int RatioToPos(int total, float ratio) const;
    int ClampPos(int total, int wanted) const;
    void MoveBar(int pos);
    void MoveBarToRatio(float r);
    void ArrangeChildren();
    QWidget* FindChild(const QString& name) const;

    QFrame* bar() const { return m_bar; }
    bool isDragging() const { return m_dragging; }

signals:
    void Resize();
    // A stored property changed (name as stored).
    void PropertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Rect {
        int left = 0, top = 0, width = 0, height = 0;
    };
    void resizeRoutine();
    void placeBar();
    void applyMaintain();
    void updateMinTotal();
    void setBarRect(const Rect& r);
    void placeChild(QWidget* c, double left, double top, double width, double height);
    double innerWidth() const;
    double innerHeight() const;
    int borderPx() const { return m_borderStyle == 1 ? 1 : 0; }
    void dragLook(bool on, bool keepColor);
    void onPress(QMouseEvent* e);
    void onMove(QMouseEvent* e);
    void onRelease(QMouseEvent* e);
    void onEscape();
    void endDrag();

    QFrame* m_bar;
    Rect m_barRect; // twips, in the inner area
    int m_borderStyle = 0;
    int m_appearance = 1;
    int m_splitterBorder = 1;
    qint32 m_color = 0x808000;
    int m_orientation = 0;
    int m_size = 45;
    int m_maintain = 1;
    int m_pos = 0;
    float m_ratio = 0.5f;
    float m_currRatio = 0.5f;
    QString m_child1;
    QString m_child2;
    int m_maxSize = 0;
    int m_maxAppliesTo = 0;
    int m_min1 = 255;
    int m_min2 = 255;
    int m_minAux = 255;
    bool m_allowResize = true;
    bool m_live = true;

    int m_aux = 0;
    int m_minTotal = 555;
    bool m_layoutOn = false;
    bool m_dragging = false;
    int m_dragStart = 0;
    int m_grab = 0;
    bool m_settingPos = false;
    bool m_settingRatio = false;
    bool m_inMoveBar = false;
    bool m_inMoveBarToRatio = false;
};

// The bar's interface (a separator named "Divisore"), for the program's one registration.
class QAccessibleInterface;
QAccessibleInterface* SplitterBarAccessibleFactory(const QString& classname, QObject* object);
