#pragma once

#include "frame/childscreen.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class Query;
class QueryModel;
class TableDataset;

// The grant screen: the shipped catalogue of the main menu's functions and the grants of one
// operator (yhqxb), which take effect at that operator's next login.
class Tyhsqglfm : public ChildScreen
{
    Q_OBJECT
public:
    explicit Tyhsqglfm(QWidget *parent = nullptr);
    ~Tyhsqglfm() override;

    QComboBox *ComboBox1; // operator code
    QLineEdit *Edit1;     // operator name
    QListView *Look1;     // 主要功能 (fcd)
    QListView *look3;     // 相关子功能 (scd of the current main function)
    QListView *Look2;     // 当前使用功能 (the operator's grants)
    QLabel *Look1Label;
    QLabel *look3Label;
    QLabel *Look2Label;
    QPushButton *SB1;     // 授权
    QPushButton *sb2;     // 全部授权
    QPushButton *SB3;     // 撤消
    QPushButton *SB4;     // 全部撤消
    QPushButton *BitBtn1; // 关闭

    enum class ActiveList { None, Main, Sub, Granted };
    ActiveList activeList() const { return m_active; }

    void ComboBox1Change();
    void ComboBox1Exit();
    void Look1Enter();
    void look3Enter();
    void Look2Enter();
    void Look1DblClick();
    void look3DblClick();
    void SB1Click();
    void sb2Click();
    void SB3Click();
    void SB4Click();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void markActive(ActiveList active);
    QString chosenCode() const;
    void refuseWithoutCode() const;
    void refuseForAdmin() const;
    bool canGrant() const;
    void refuseNothingToGrant() const;
    void openGrants(const QString &parameter);
    void refreshSubFunctions();
    void scjl(bool sub);
    void insertGrant(const QString &funcename, const QString &funccname);
    void grantCurrent(bool sub);
    void grantMainFunction(const QString &code);
    void grantSubFunction(const QString &code);

    Query *funk;
    TableDataset *subfunk;
    Query *yhgrant;
    QueryModel *m_mainModel;
    QueryModel *m_subModel;
    QueryModel *m_grantModel;
    ActiveList m_active = ActiveList::None;
};
