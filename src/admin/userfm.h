#pragma once

#include "frame/childscreen.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class QueryModel;
class TableDataset;
struct OpenedRow;

// The operator screen: code, name, numeric password, two-character id and dispatch station of
// every operator, kept in userk through the data module's quserk.
class Tuserfm : public ChildScreen
{
    Q_OBJECT
public:
    explicit Tuserfm(QWidget *parent = nullptr);
    ~Tuserfm() override;

    QPushButton *spSkinButton1;  // 新增
    QPushButton *spSkinButton2;  // 修改
    QPushButton *spSkinButton3;  // 删除
    QPushButton *spSkinButton4;  // 取消
    QPushButton *spSkinButton5;  // 保存
    QPushButton *spSkinButton6;  // 密码修改
    QPushButton *spSkinButton7;  // 返回
    QPushButton *spSkinButton11; // 修改用户姓名
    QPushButton *spSkinButton8;  // 修改所在发货站点名称
    QLineEdit *DBEdit1;          // code, dm
    QLineEdit *DBEdit2;          // name, loginuser
    QLineEdit *DBEdit3;          // id, userid
    QComboBox *ComboBox2;        // station
    QComboBox *ComboBox1;        // hidden: which records the operator manages
    QTableView *DBGrid1;
    QMenu *PopupMenu1;
    QAction *N1; // 密码修改
    QTimer *Timer1;

    // The code of the row last clicked, trimmed and upper-cased.
    QString selectedCode() const { return m_selectedCode; }

    void spSkinButton1Click();  // 新增
    void BitBtn2Click();        // 修改
    void BitBtn3Click();        // 删除
    void BitBtn6Click();        // 取消
    void BitBtn1Click();        // 保存
    void N1Click();             // 密码修改
    void spSkinButton11Click(); // 修改用户姓名
    void spSkinButton8Click();  // 修改所在发货站点名称
    void DBGrid1CellClick();
    void Timer1Timer();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void guardCodeBox();
    void setEditable(bool editable);
    void showCurrentRow();
    void boxEdited(const QString &field, const QString &text);
    void followState();
    void reopen();
    // The operator row the screen stands on as it read it, before any typing: every column but
    // iid unless `columns` names some. A row not stored yet gives nothing to compare.
    OpenedRow openedOperator(QStringList columns = {}) const;
    // Refuses an id that another operator than `ownRow` (null for a new one) holds.
    static void requireIdFree(const QString &id, const QVariant &ownRow);
    QString storedOperatorCode(const QVariant &iid);
    void moveGrants(const QString &storedCode, const QString &code);

    TableDataset *quserk;
    QueryModel *m_model;
    QString m_selectedCode;
};
