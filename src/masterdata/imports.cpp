#include "masterdata/imports.h"

#include "data/fieldlengths.h"
#include "masterdata/mastertables.h"
#include "platform/error.h"
#include "platform/ui/guard.h"
#include "platform/xls/workbookreader.h"
#include "settings/globalsettings.h"

#include <QDir>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QVector<ImportRecord>
readImportRecords(const QString &path, const ImportLayout &layout, int *rowCount)
{
    WorkbookReader reader;
    QString error;
    if (!reader.open(path, &error))
        throw Error(error);
    if (rowCount)
        *rowCount = reader.rowCount();
    QVector<ImportRecord> records;
    for (int row = 1; row < reader.rowCount(); ++row) {
        ImportRecord record{row, {}};
        for (int column = 0; column < layout.columns.size(); ++column)
            record.values.insert(layout.columns[column], reader.cellText(column, row));
        if (record.values.value(layout.keyParameter).isEmpty())
            continue;
        records.append(std::move(record));
    }
    return records;
}

void checkImportRecord(const ImportLayout &layout, const ImportRecord &record)
{
    for (int column = 0; column < layout.columns.size(); ++column) {
        const QString &parameter = layout.columns.at(column);
        const FieldLimit limit = fieldlengths::limit(layout.statements.table, parameter);
        if (!limit.fits(record.values.value(parameter)))
            ui::refuse(QStringLiteral("第%1行%2列（%3）的内容超过%4个字，请改短后再导入！")
                           .arg(record.sheetRow + 1)
                           .arg(QChar(u'A' + column))
                           .arg(layout.captions.value(column))
                           .arg(limit.maxTextLength()));
    }
    if (layout.check)
        layout.check(record.values, record.sheetRow);
}

void storeImportRecord(const ImportLayout &layout, const ImportRecord &record)
{
    replaceRow(layout.statements, record.values);
}

ImportLayout vehicleImportLayout()
{
    KeyedStatements statements = mastertables::vehicles();
    statements.count.clear(); // the import deletes the plate's rows without counting them
    return {{QStringLiteral("cphm"),
             QStringLiteral("czxm"),
             QStringLiteral("lxdh"),
             QStringLiteral("bzsm")},
            {QStringLiteral("车牌号"),
             QStringLiteral("司机"),
             QStringLiteral("电话"),
             QStringLiteral("备注")},
            QStringLiteral("cphm"),
            statements,
            {}};
}

ImportLayout goodsNameImportLayout()
{
    return {{QStringLiteral("hwmc"), QStringLiteral("xhgg")},
            {QStringLiteral("货物名称"), QStringLiteral("编号")},
            QStringLiteral("hwmc"),
            mastertables::goodsNames(),
            {}};
}

ImportLayout unitImportLayout()
{
    KeyedStatements statements = mastertables::units();
    statements.count.clear();
    // The lookups search one category at a time: a unit under any other category could never
    // be picked, so such a workbook is refused as a whole.
    auto checkCategory = [](const RowValues &values, int sheetRow) {
        const QString category = values.value(QStringLiteral("bz"));
        if (category != QStringLiteral("收货单位") && category != QStringLiteral("发货单位"))
            ui::refuse(
                QStringLiteral("第%1行的单位类别必须是“收货单位”或“发货单位”！").arg(sheetRow + 1));
    };
    return {{QStringLiteral("bz"),
             QStringLiteral("dwmc"),
             QStringLiteral("lxdh"),
             QStringLiteral("addr"),
             QStringLiteral("bzsm")},
            {QStringLiteral("单位类别"),
             QStringLiteral("单位名称"),
             QStringLiteral("电话"),
             QStringLiteral("地址"),
             QStringLiteral("备注")},
            QStringLiteral("dwmc"),
            statements,
            checkCategory};
}

LinkLabel::LinkLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    QFont bold = font();
    bold.setBold(true);
    bold.setUnderline(true);
    setFont(bold);
    setStyleSheet(QStringLiteral("color: blue;"));
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

ImportDialog::ImportDialog(QWidget *owner, Settings settings)
    : QDialog(owner)
    , m_settings(std::move(settings))
{
    setObjectName(m_settings.name);
    setWindowTitle(m_settings.caption);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Label2 = new LinkLabel(m_settings.linkCaption, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label2);
    auto note = [this, layout](const char *name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setStyleSheet(QStringLiteral("color: red;"));
        layout->addWidget(label);
        return label;
    };
    Label5 = note(
        "Label5",
        QStringLiteral("提示：基础资料导入的主要功能是：将事先以Excel编辑好的固定格式导入到软件"
                       "相应的资料档案中，请严格参照"));
    Label6
        = note("Label6",
               QStringLiteral("上方的样例格式进行编辑后再导入,如格式不同，则会发生数据导入错误！"));

    BitBtn1 = new QPushButton(m_settings.buttonCaption, this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    pg1 = new QProgressBar(this);
    pg1->setObjectName(QStringLiteral("pg1"));
    pg1->setRange(0, 100);
    pg1->setValue(0);
    layout->addWidget(pg1);

    ui::connectGuarded(BitBtn1, &QPushButton::clicked, this, &ImportDialog::BitBtn1Click);
    ui::connectGuarded(Label2, &LinkLabel::clicked, this, &ImportDialog::Label2Click);
}

QString ImportDialog::templateFolder()
{
    return QDir(GlobalSettings->programFolder()).filePath(QStringLiteral("导入模板"));
}

void ImportDialog::Label2Click()
{
    ui::openPath(templateFolder());
}

void ImportDialog::BitBtn1Click()
{
    const QString path = ui::getOpenFileName(
        this,
        QStringLiteral("打开"),
        GlobalSettings->programFolder(),
        {QStringLiteral("Excel files (*.xls)"), QStringLiteral("All files (*.*)")});
    if (path.isEmpty())
        return;

    // Everything is read and checked before the first write.
    int rowCount = 0;
    const QVector<ImportRecord> records = readImportRecords(path, m_settings.layout, &rowCount);
    for (const ImportRecord &record : records)
        checkImportRecord(m_settings.layout, record);

    pg1->setRange(0, qMax(rowCount, 1)); // an equal minimum and maximum would mean "busy"
    pg1->setValue(0);
    for (const ImportRecord &record : records) {
        pg1->setValue(pg1->value() + 1);
        storeImportRecord(m_settings.layout, record);
    }
    emit rowsImported();
    ui::showMessage(QStringLiteral("导入成功"));
    pg1->setValue(0);
    accept();
}

TFormdrkh::TFormdrkh(QWidget *owner)
    : ImportDialog(owner,
                   {QStringLiteral("Formdrkh"),
                    QStringLiteral("导入车辆记录"),
                    QStringLiteral("导入车辆记录"),
                    QStringLiteral("车辆记录导入格式"),
                    vehicleImportLayout()})
{
}

TFormdrhw::TFormdrhw(QWidget *owner)
    : ImportDialog(owner,
                   {QStringLiteral("Formdrhw"),
                    QStringLiteral("导入货品名称记录"),
                    QStringLiteral("导入货物名称记录"),
                    QStringLiteral("货物名称导入格式"),
                    goodsNameImportLayout()})
{
}

TFormdrdw::TFormdrdw(QWidget *owner)
    : ImportDialog(owner,
                   {QStringLiteral("Formdrdw"),
                    QStringLiteral("导入收发货单位记录"),
                    QStringLiteral("导入收发货单位记录"),
                    QStringLiteral("收发货单位导入格式"),
                    unitImportLayout()})
{
}
