/*
 * Implements a dialog for editing a report template: the template lives in m_template, a tree
 * mirrors its bands and items, and the property pane on the left edits the current selection while
 * a print preview on the right shows the laid-out result. Each tree node stores the band and item
 * index it stands for, and selecting a node makes showProperties fill one of three stacked pages.
 * Every editing widget is wired to editReport, editBand or editItem, which applies a small change
 * lambda to the selected part, refreshes its tree label and calls changed(). changed() marks the
 * template modified and restarts a single-shot timer whose timeout runs refreshPreview, so a burst
 * of edits causes one layout pass. refreshPreview lays out a copy of the template against rows
 * fetched by reloadData. The m_loading flag is the shared state that keeps signals raised while
 * widgets are being filled from the template from being read back as user edits.
 */
#include "platform/report/reportdesigner.h"

#include "platform/error.h"
#include "platform/report/reportrender.h"
#include "platform/ui/guard.h"
#include "platform/ui/prompter.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace report {
namespace {

// Every tree node carries two indices under these roles: the root holds (-1, -1), a band node
// holds (b, -1) and an item node holds (b, i), so the selection can be turned back into template
// indices without walking the tree.
constexpr int BandRole = Qt::UserRole;
constexpr int ItemRole = Qt::UserRole + 1;

// Converts only the family and point size, which is all the font combo boxes need to show the
// matching family; the style flags are shown by separate check boxes.
QFont qtFont(const FontStyle &fontSpec)
{
    QFont font(fontSpec.family);
    font.setPointSizeF(fontSpec.size);
    return font;
}

} // namespace

// Opens an existing template file, or starts a new one titled after the file name without its last
// suffix, e.g. "orders.q1.rpt" gives "orders.q1". The call order matters: bands are sorted before
// the tree is built, the tree must exist before select, and reloadData needs the field combo box
// and preview created in buildUi.
ReportDesigner::ReportDesigner(const QString &path, Connection *localDatabase, QWidget *parent)
    : QDialog(parent)
    , m_path(path)
    , m_connection(localDatabase)
    , m_previewPrinter(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    if (QFileInfo::exists(path)) {
        m_template = ReportTemplate::load(path);
    } else {
        m_template.title = QFileInfo(path).completeBaseName();
    }
    m_template.sortBands();
    buildUi();
    rebuildTree();
    // Band index -1 leaves the root node current, so the report-level property page is shown
    // first.
    select(-1);
    // Loads the rows for the template's datasets, fills the insertable field list and draws the
    // first preview.
    reloadData();
    updateTitle();
}

ReportDesigner::~ReportDesigner() = default;

// Builds the spin box used for every length in millimetres; values run from the given minimum up
// to 2000.
QDoubleSpinBox *ReportDesigner::lengthBox(const QString &name, double minimum)
{
    auto *box = new QDoubleSpinBox(this);
    box->setObjectName(name);
    box->setRange(minimum, 2000);
    box->setDecimals(2);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" 毫米"));
    // With keyboard tracking off, valueChanged fires only when the user commits or steps a value,
    // so typing "125" does not produce edits and preview restarts for 1 and 12 first.
    box->setKeyboardTracking(false);
    return box;
}

// Lays out the toolbar, the structure tree over the property pages on the left, and the preview
// with its status line on the right, then creates the preview debounce timer.
void ReportDesigner::buildUi()
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1280, 820);

    auto *toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Captures the toolbar by reference, which is only valid because the lambda is used inside
    // this function.
    auto command = [&](const QString &name, const QString &text) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        toolbar->addAction(action);
        return action;
    };
    QAction *saveAction = command(QStringLiteral("saveAction"), QStringLiteral("保存"));
    saveAction->setShortcut(QKeySequence::Save);
    ui::connectGuarded(saveAction, &QAction::triggered, this, [this] { save(); });
    toolbar->addSeparator();

    // One menu entry per band type, each calling addBand with the type captured by value.
    auto *bandMenu = new QMenu(this);
    for (BandType type : bandTypes()) {
        QAction *action = bandMenu->addAction(bandTypeTitle(type));
        action->setObjectName(QStringLiteral("addBand_") + bandTypeKey(type));
        ui::connectGuarded(action, &QAction::triggered, this, [this, type] { addBand(type); });
    }
    auto *bandButton = new QToolButton(this);
    bandButton->setObjectName(QStringLiteral("addBandButton"));
    bandButton->setText(QStringLiteral("添加区域"));
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    toolbar->addWidget(bandButton);
    // Only these four item types get a toolbar command, each wired to addItem.
    const ItemType itemChoices[]
        = {ItemType::Text, ItemType::Line, ItemType::Rect, ItemType::Picture};
    for (ItemType type : itemChoices) {
        QAction *action = command(QStringLiteral("add_") + itemTypeKey(type),
                                  QStringLiteral("添加") + itemTypeTitle(type));
        ui::connectGuarded(action, &QAction::triggered, this, [this, type] { addItem(type); });
    }
    QAction *deleteAction = command(QStringLiteral("deleteAction"), QStringLiteral("删除"));
    ui::connectGuarded(deleteAction, &QAction::triggered, this, [this] { deleteSelected(); });
    toolbar->addSeparator();
    QAction *refreshAction = command(QStringLiteral("refreshAction"), QStringLiteral("刷新数据"));
    ui::connectGuarded(refreshAction, &QAction::triggered, this, [this] { reloadData(); });
    QAction *closeAction = command(QStringLiteral("closeAction"), QStringLiteral("关闭"));
    ui::connectGuarded(closeAction, &QAction::triggered, this, [this] { reject(); });

    // Changing the current node refills the property pages; showProperties ignores the signal
    // while rebuildTree is clearing and refilling the tree.
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("structureTree"));
    m_tree->setHeaderHidden(true);
    ui::connectGuarded(
        m_tree, &QTreeWidget::currentItemChanged, this, [this] { showProperties(); });

    // The insertion order fixes the page indices used by showProperties: 0 is the report page, 1
    // the band page, 2 the item page.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("propertyPages"));
    m_pages->addWidget(buildReportPage());
    m_pages->addWidget(buildBandPage());
    m_pages->addWidget(buildItemPage());
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_pages);

    auto *left = new QSplitter(Qt::Vertical, this);
    left->addWidget(m_tree);
    left->addWidget(scroll);
    left->setStretchFactor(0, 1);
    left->setStretchFactor(1, 2);

    // The preview draws through m_previewPrinter, whose page layout refreshPreview sets before
    // each update.
    m_preview = new QPrintPreviewWidget(&m_previewPrinter, this);
    m_preview->setObjectName(QStringLiteral("designerPreview"));
    // Draws nothing when the last layout failed or was skipped, leaving an empty preview while
    // m_status shows the reason.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        if (!m_previewReport)
            return;
        QPainter painter(printer);
        // Converts the printer resolution from dots per inch to dots per millimetre, e.g. 1200 dpi
        // / 25.4 gives about 47.24 dots per millimetre, so that template lengths kept in
        // millimetres map to device dots.
        PageRenderer renderer(*m_previewReport, printer->resolution() / 25.4);
        for (int i = 0; i < m_previewReport->pageCount(); ++i) {
            // Starts a new sheet before every page except the first, so n pages call newPage n - 1
            // times.
            if (i > 0)
                printer->newPage();
            renderer.render(painter, i);
        }
    });
    // Shows the data or layout error text from previewProblem in red below the preview, and is
    // empty when the preview succeeded.
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("previewStatus"));
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color: #b00000"));
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_preview, 1);
    rightLayout->addWidget(m_status);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(split, 1);

    // Restarted by changed() on every edit; only after 300 ms without another edit does
    // refreshPreview run once.
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(300);
    ui::connectGuarded(m_previewTimer, &QTimer::timeout, this, [this] { refreshPreview(); });
}

// Builds the report-level page; every control writes one template property through editReport.
QWidget *ReportDesigner::buildReportPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_title = new QLineEdit(page);
    m_title->setObjectName(QStringLiteral("reportTitle"));
    form->addRow(QStringLiteral("报表名称"), m_title);
    m_paper = new QComboBox(page);
    m_paper->setObjectName(QStringLiteral("reportPaper"));
    // Each entry stores the page size id as an int, which showProperties compares against the
    // template's paper and the change lambda casts back.
    for (QPageSize::PageSizeId paper : paperSizes()) {
        m_paper->addItem(paper == QPageSize::Custom ? QStringLiteral("自定义") : paperKey(paper),
                         int(paper));
    }
    form->addRow(QStringLiteral("纸张"), m_paper);
    // Width and height apply only to the custom paper size; showProperties and editReport enable
    // them only when the paper is QPageSize::Custom.
    m_paperWidth = lengthBox(QStringLiteral("reportPaperWidth"), 10);
    m_paperHeight = lengthBox(QStringLiteral("reportPaperHeight"), 10);
    form->addRow(QStringLiteral("纸宽（自定义）"), m_paperWidth);
    form->addRow(QStringLiteral("纸高（自定义）"), m_paperHeight);
    m_orientation = new QComboBox(page);
    m_orientation->setObjectName(QStringLiteral("reportOrientation"));
    m_orientation->addItem(QStringLiteral("纵向"), int(QPageLayout::Portrait));
    m_orientation->addItem(QStringLiteral("横向"), int(QPageLayout::Landscape));
    form->addRow(QStringLiteral("方向"), m_orientation);
    m_marginLeft = lengthBox(QStringLiteral("reportMarginLeft"));
    m_marginTop = lengthBox(QStringLiteral("reportMarginTop"));
    m_marginRight = lengthBox(QStringLiteral("reportMarginRight"));
    m_marginBottom = lengthBox(QStringLiteral("reportMarginBottom"));
    form->addRow(QStringLiteral("左边距"), m_marginLeft);
    form->addRow(QStringLiteral("上边距"), m_marginTop);
    form->addRow(QStringLiteral("右边距"), m_marginRight);
    form->addRow(QStringLiteral("下边距"), m_marginBottom);
    m_reportFont = new QFontComboBox(page);
    m_reportFont->setObjectName(QStringLiteral("reportFont"));
    m_reportFontSize = new QDoubleSpinBox(page);
    m_reportFontSize->setObjectName(QStringLiteral("reportFontSize"));
    m_reportFontSize->setRange(4, 72);
    m_reportFontSize->setDecimals(1);
    m_reportFontSize->setKeyboardTracking(false);
    form->addRow(QStringLiteral("默认字体"), m_reportFont);
    form->addRow(QStringLiteral("默认字号"), m_reportFontSize);
    m_master = new QComboBox(page);
    m_master->setObjectName(QStringLiteral("reportMaster"));
    m_detail = new QComboBox(page);
    m_detail->setObjectName(QStringLiteral("reportDetail"));
    // The blank first entry has no data, so choosing it makes currentData().toString() empty,
    // meaning no dataset; showProperties also falls back to it when the stored name is not in the
    // list.
    m_master->addItem(QString());
    m_detail->addItem(QString());
    for (const DatasetBinding &binding : datasetBindings()) {
        const QString text
            = binding.name + QStringLiteral("（") + binding.caption + QStringLiteral("）");
        m_master->addItem(text, binding.name);
        m_detail->addItem(text, binding.name);
    }
    form->addRow(QStringLiteral("主数据集"), m_master);
    form->addRow(QStringLiteral("明细数据集"), m_detail);
    m_link = new QLineEdit(page);
    m_link->setObjectName(QStringLiteral("reportLink"));
    form->addRow(QStringLiteral("关联字段"), m_link);
    m_collate = new QCheckBox(QStringLiteral("多份时逐份打印"), page);
    m_collate->setObjectName(QStringLiteral("reportCollate"));
    form->addRow(QString(), m_collate);

    // Wraps each connection so the signal's own arguments are ignored and the change lambda reads
    // the widget's current value itself when editReport applies it.
    auto edit = [this](auto *widget, auto signal, auto change) {
        ui::connectGuarded(widget, signal, this, [this, change] { editReport(change); });
    };
    // Every change lambda touches only one field of the template; editReport then handles the side
    // effects shared by all of them.
    edit(
        m_title, &QLineEdit::textChanged, [this](ReportTemplate &t) { t.title = m_title->text(); });
    edit(m_paper, &QComboBox::currentIndexChanged, [this](ReportTemplate &t) {
        t.page.paper = QPageSize::PageSizeId(m_paper->currentData().toInt());
    });
    edit(m_paperWidth, &QDoubleSpinBox::valueChanged, [this](ReportTemplate &t) {
        t.page.customSize.setWidth(m_paperWidth->value());
    });
    edit(m_paperHeight, &QDoubleSpinBox::valueChanged, [this](ReportTemplate &t) {
        t.page.customSize.setHeight(m_paperHeight->value());
    });
    edit(m_orientation, &QComboBox::currentIndexChanged, [this](ReportTemplate &t) {
        t.page.orientation = QPageLayout::Orientation(m_orientation->currentData().toInt());
    });
    edit(m_marginLeft, &QDoubleSpinBox::valueChanged, [this](ReportTemplate &t) {
        t.page.margins.setLeft(m_marginLeft->value());
    });
    edit(m_marginTop, &QDoubleSpinBox::valueChanged, [this](ReportTemplate &t) {
        t.page.margins.setTop(m_marginTop->value());
    });
    edit(m_marginRight, &QDoubleSpinBox::valueChanged, [this](ReportTemplate &t) {
        t.page.margins.setRight(m_marginRight->value());
    });
    edit(m_marginBottom, &QDoubleSpinBox::valueChanged, [this](ReportTemplate &t) {
        t.page.margins.setBottom(m_marginBottom->value());
    });
    edit(m_reportFont, &QFontComboBox::currentFontChanged, [this](ReportTemplate &t) {
        t.font.family = m_reportFont->currentFont().family();
    });
    edit(m_reportFontSize, &QDoubleSpinBox::valueChanged, [this](ReportTemplate &t) {
        t.font.size = m_reportFontSize->value();
    });
    edit(m_master, &QComboBox::currentIndexChanged, [this](ReportTemplate &t) {
        t.master = m_master->currentData().toString();
    });
    edit(m_detail, &QComboBox::currentIndexChanged, [this](ReportTemplate &t) {
        t.detail = m_detail->currentData().toString();
    });
    edit(m_link, &QLineEdit::textChanged, [this](ReportTemplate &t) {
        t.link = m_link->text().trimmed();
    });
    edit(m_collate, &QCheckBox::toggled, [this](ReportTemplate &t) {
        t.collate = m_collate->isChecked();
    });
    return page;
}

// Builds the band page; its controls edit the band under the current tree node through editBand.
QWidget *ReportDesigner::buildBandPage()
{
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    m_bandType = new QLabel(page);
    form->addRow(QStringLiteral("区域"), m_bandType);
    m_bandHeight = lengthBox(QStringLiteral("bandHeight"), 1);
    form->addRow(QStringLiteral("高度"), m_bandHeight);
    m_bandNewPage = new QCheckBox(QStringLiteral("每次另起一页"), page);
    m_bandNewPage->setObjectName(QStringLiteral("bandNewPage"));
    form->addRow(QString(), m_bandNewPage);
    m_bandSlots = new QSpinBox(page);
    m_bandSlots->setObjectName(QStringLiteral("bandSlots"));
    // Allows from 0 up to 200 detail slots in a form band.
    m_bandSlots->setRange(0, 200);
    m_bandSlots->setKeyboardTracking(false);
    form->addRow(QStringLiteral("明细行数"), m_bandSlots);
    m_bandSlotTop = lengthBox(QStringLiteral("bandSlotTop"));
    form->addRow(QStringLiteral("第一行位置"), m_bandSlotTop);
    m_bandSlotHeight = lengthBox(QStringLiteral("bandSlotHeight"), 1);
    form->addRow(QStringLiteral("明细行高"), m_bandSlotHeight);

    // Same wrapping as on the report page, but routed to editBand, which ignores the call when no
    // band is selected.
    auto edit = [this](auto *widget, auto signal, auto change) {
        ui::connectGuarded(widget, signal, this, [this, change] { editBand(change); });
    };
    edit(m_bandHeight, &QDoubleSpinBox::valueChanged, [this](ReportBand &b) {
        b.height = m_bandHeight->value();
    });
    edit(m_bandNewPage, &QCheckBox::toggled, [this](ReportBand &b) {
        b.newPage = m_bandNewPage->isChecked();
    });
    edit(m_bandSlots, &QSpinBox::valueChanged, [this](ReportBand &b) {
        b.slotCount = m_bandSlots->value();
    });
    edit(m_bandSlotTop, &QDoubleSpinBox::valueChanged, [this](ReportBand &b) {
        b.slotTop = m_bandSlotTop->value();
    });
    edit(m_bandSlotHeight, &QDoubleSpinBox::valueChanged, [this](ReportBand &b) {
        b.slotHeight = m_bandSlotHeight->value();
    });
    return page;
}

// Builds the item page: geometry and line width for every item, a text group and a picture group
// that showProperties shows or hides by item type.
QWidget *ReportDesigner::buildItemPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *geometry = new QFormLayout();
    layout->addLayout(geometry);
    m_itemType = new QLabel(page);
    geometry->addRow(QStringLiteral("项目"), m_itemType);
    // Left and top may go down to -500 mm, so an item may be placed before its band's origin.
    m_itemX = lengthBox(QStringLiteral("itemX"), -500);
    m_itemY = lengthBox(QStringLiteral("itemY"), -500);
    m_itemW = lengthBox(QStringLiteral("itemW"));
    m_itemH = lengthBox(QStringLiteral("itemH"));
    geometry->addRow(QStringLiteral("左"), m_itemX);
    geometry->addRow(QStringLiteral("上"), m_itemY);
    geometry->addRow(QStringLiteral("宽"), m_itemW);
    geometry->addRow(QStringLiteral("高"), m_itemH);
    m_itemSlot = new QCheckBox(QStringLiteral("放在明细行中（每行重复）"), page);
    m_itemSlot->setObjectName(QStringLiteral("itemSlot"));
    geometry->addRow(QString(), m_itemSlot);
    m_itemLineWidth = new QDoubleSpinBox(page);
    m_itemLineWidth->setObjectName(QStringLiteral("itemLineWidth"));
    m_itemLineWidth->setRange(0.05, 5);
    m_itemLineWidth->setDecimals(2);
    m_itemLineWidth->setSingleStep(0.1);
    m_itemLineWidth->setSuffix(QStringLiteral(" 毫米"));
    m_itemLineWidth->setKeyboardTracking(false);
    geometry->addRow(QStringLiteral("线宽"), m_itemLineWidth);

    auto *textBox = new QGroupBox(QStringLiteral("文本"), page);
    m_textGroup = textBox;
    auto *text = new QFormLayout(textBox);
    m_itemText = new QLineEdit(textBox);
    m_itemText->setObjectName(QStringLiteral("itemText"));
    text->addRow(QStringLiteral("内容"), m_itemText);
    m_insertField = new QComboBox(textBox);
    m_insertField->setObjectName(QStringLiteral("insertField"));
    text->addRow(QStringLiteral("插入字段"), m_insertField);
    m_itemFormat = new QLineEdit(textBox);
    m_itemFormat->setObjectName(QStringLiteral("itemFormat"));
    m_itemFormat->setPlaceholderText(QStringLiteral("如 0.00、#,##0.00;、yyyy年MM月dd日"));
    text->addRow(QStringLiteral("显示格式"), m_itemFormat);
    m_itemFont = new QFontComboBox(textBox);
    m_itemFont->setObjectName(QStringLiteral("itemFont"));
    text->addRow(QStringLiteral("字体"), m_itemFont);
    m_itemFontSize = new QDoubleSpinBox(textBox);
    m_itemFontSize->setObjectName(QStringLiteral("itemFontSize"));
    m_itemFontSize->setRange(4, 72);
    m_itemFontSize->setDecimals(1);
    m_itemFontSize->setKeyboardTracking(false);
    text->addRow(QStringLiteral("字号"), m_itemFontSize);
    auto *styles = new QHBoxLayout();
    m_itemBold = new QCheckBox(QStringLiteral("粗体"), textBox);
    m_itemBold->setObjectName(QStringLiteral("itemBold"));
    m_itemItalic = new QCheckBox(QStringLiteral("斜体"), textBox);
    m_itemItalic->setObjectName(QStringLiteral("itemItalic"));
    m_itemUnderline = new QCheckBox(QStringLiteral("下划线"), textBox);
    m_itemUnderline->setObjectName(QStringLiteral("itemUnderline"));
    styles->addWidget(m_itemBold);
    styles->addWidget(m_itemItalic);
    styles->addWidget(m_itemUnderline);
    text->addRow(QStringLiteral("字形"), styles);
    m_itemAlign = new QComboBox(textBox);
    m_itemAlign->setObjectName(QStringLiteral("itemAlign"));
    m_itemAlign->addItem(QStringLiteral("靠左"), int(Qt::AlignLeft));
    m_itemAlign->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    m_itemAlign->addItem(QStringLiteral("靠右"), int(Qt::AlignRight));
    text->addRow(QStringLiteral("水平对齐"), m_itemAlign);
    m_itemVAlign = new QComboBox(textBox);
    m_itemVAlign->setObjectName(QStringLiteral("itemVAlign"));
    m_itemVAlign->addItem(QStringLiteral("靠上"), int(Qt::AlignTop));
    m_itemVAlign->addItem(QStringLiteral("居中"), int(Qt::AlignVCenter));
    m_itemVAlign->addItem(QStringLiteral("靠下"), int(Qt::AlignBottom));
    text->addRow(QStringLiteral("垂直对齐"), m_itemVAlign);
    m_itemWrap = new QCheckBox(QStringLiteral("自动换行"), textBox);
    m_itemWrap->setObjectName(QStringLiteral("itemWrap"));
    text->addRow(QString(), m_itemWrap);
    m_itemGrow = new QCheckBox(QStringLiteral("随内容增高"), textBox);
    m_itemGrow->setObjectName(QStringLiteral("itemGrow"));
    m_itemGrow->setToolTip(QStringLiteral("文字放不下时框向下增高，下面的内容随之下移"));
    text->addRow(QString(), m_itemGrow);
    auto *borders = new QHBoxLayout();
    m_borderLeft = new QCheckBox(QStringLiteral("左"), textBox);
    m_borderLeft->setObjectName(QStringLiteral("borderLeft"));
    m_borderTop = new QCheckBox(QStringLiteral("上"), textBox);
    m_borderTop->setObjectName(QStringLiteral("borderTop"));
    m_borderRight = new QCheckBox(QStringLiteral("右"), textBox);
    m_borderRight->setObjectName(QStringLiteral("borderRight"));
    m_borderBottom = new QCheckBox(QStringLiteral("下"), textBox);
    m_borderBottom->setObjectName(QStringLiteral("borderBottom"));
    for (QCheckBox *box : {m_borderLeft, m_borderTop, m_borderRight, m_borderBottom})
        borders->addWidget(box);
    text->addRow(QStringLiteral("边框"), borders);
    layout->addWidget(textBox);

    auto *pictureBox = new QGroupBox(QStringLiteral("图片"), page);
    m_pictureGroup = pictureBox;
    auto *picture = new QHBoxLayout(pictureBox);
    auto *choose = new QPushButton(QStringLiteral("选择图片..."), pictureBox);
    choose->setObjectName(QStringLiteral("choosePicture"));
    choose->setAutoDefault(false);
    picture->addWidget(choose);
    m_itemKeepAspect = new QCheckBox(QStringLiteral("保持比例"), pictureBox);
    m_itemKeepAspect->setObjectName(QStringLiteral("itemKeepAspect"));
    picture->addWidget(m_itemKeepAspect);
    layout->addWidget(pictureBox);
    layout->addStretch(1);

    // Each control changes only its own property, so nothing else is rounded or replaced.
    auto edit = [this](auto *widget, auto signal, auto change) {
        ui::connectGuarded(widget, signal, this, [this, change] { editItem(change); });
    };
    // moveLeft and moveTop shift the rectangle while keeping its size, whereas setWidth and
    // setHeight keep the left and top edges fixed.
    edit(m_itemX, &QDoubleSpinBox::valueChanged, [this](ReportItem &i) {
        i.rect.moveLeft(m_itemX->value());
    });
    edit(m_itemY, &QDoubleSpinBox::valueChanged, [this](ReportItem &i) {
        i.rect.moveTop(m_itemY->value());
    });
    edit(m_itemW, &QDoubleSpinBox::valueChanged, [this](ReportItem &i) {
        i.rect.setWidth(m_itemW->value());
    });
    edit(m_itemH, &QDoubleSpinBox::valueChanged, [this](ReportItem &i) {
        i.rect.setHeight(m_itemH->value());
    });
    edit(m_itemSlot, &QCheckBox::toggled, [this](ReportItem &i) {
        i.slot = m_itemSlot->isChecked();
    });
    edit(m_itemLineWidth, &QDoubleSpinBox::valueChanged, [this](ReportItem &i) {
        i.lineWidth = m_itemLineWidth->value();
    });
    edit(m_itemText, &QLineEdit::textChanged, [this](ReportItem &i) {
        i.text = m_itemText->text();
    });
    edit(m_itemFormat, &QLineEdit::textChanged, [this](ReportItem &i) {
        i.format = m_itemFormat->text().trimmed();
    });
    edit(m_itemFont, &QFontComboBox::currentFontChanged, [this](ReportItem &i) {
        i.font.family = m_itemFont->currentFont().family();
    });
    edit(m_itemFontSize, &QDoubleSpinBox::valueChanged, [this](ReportItem &i) {
        i.font.size = m_itemFontSize->value();
    });
    edit(m_itemBold, &QCheckBox::toggled, [this](ReportItem &i) {
        i.font.bold = m_itemBold->isChecked();
    });
    edit(m_itemItalic, &QCheckBox::toggled, [this](ReportItem &i) {
        i.font.italic = m_itemItalic->isChecked();
    });
    edit(m_itemUnderline, &QCheckBox::toggled, [this](ReportItem &i) {
        i.font.underline = m_itemUnderline->isChecked();
    });
    // Both combo boxes share one change that rebuilds the whole alignment from the two current
    // selections, so changing one keeps the other axis.
    auto alignment = [this](ReportItem &i) {
        i.align = Qt::Alignment(m_itemAlign->currentData().toInt()
                                | m_itemVAlign->currentData().toInt());
    };
    edit(m_itemAlign, &QComboBox::currentIndexChanged, alignment);
    edit(m_itemVAlign, &QComboBox::currentIndexChanged, alignment);
    edit(m_itemWrap, &QCheckBox::toggled, [this](ReportItem &i) {
        i.wrap = m_itemWrap->isChecked();
    });
    edit(m_itemGrow, &QCheckBox::toggled, [this](ReportItem &i) {
        i.grow = m_itemGrow->isChecked();
    });
    // Pairs each border check box with the flag it controls.
    const QPair<QCheckBox *, Border> borderBoxes[] = {{m_borderLeft, BorderLeft},
                                                      {m_borderTop, BorderTop},
                                                      {m_borderRight, BorderRight},
                                                      {m_borderBottom, BorderBottom}};
    for (const auto &[box, flag] : borderBoxes) {
        // Structured bindings cannot be captured by a lambda before C++20, hence the
        // init-captures; a toggle sets or clears only its own flag and keeps the other borders.
        edit(box, &QCheckBox::toggled, [box = box, flag = flag](ReportItem &i) {
            i.borders = box->isChecked() ? (i.borders | flag) : (i.borders & ~flag);
        });
    }
    edit(m_itemKeepAspect, &QCheckBox::toggled, [this](ReportItem &i) {
        i.keepAspect = m_itemKeepAspect->isChecked();
    });
    // activated fires only on user choice, so insertField resetting the combo box to index 0 does
    // not trigger another insertion.
    ui::connectGuarded(
        m_insertField, &QComboBox::activated, this, [this](int index) { insertField(index); });
    ui::connectGuarded(choose, &QPushButton::clicked, this, [this] { choosePicture(); });
    return page;
}

// Builds the tree label from the band title and height, and for form bands adds the number of
// detail slots.
QString ReportDesigner::bandLabel(const ReportBand &band) const
{
    QString label
        = QStringLiteral("%1（高 %2 毫米）").arg(bandTypeTitle(band.type)).arg(band.height);
    if (band.type == BandType::Form)
        label += QStringLiteral("，%1 行明细").arg(band.slotCount);
    return label;
}

// Text items also show their text, and items placed in detail slots get a marker, so the tree
// stays readable with many similar items.
QString ReportDesigner::itemLabel(const ReportItem &item) const
{
    QString label = itemTypeTitle(item.type);
    if (item.type == ItemType::Text)
        label += QLatin1Char(' ') + item.text;
    if (item.slot)
        label += QStringLiteral("（明细行）");
    return label;
}

// Recreates the whole tree from m_template and then tries to restore the previous selection by
// index.
void ReportDesigner::rebuildTree()
{
    const int band = selectedBand();
    const int item = selectedItem();
    // Clearing and refilling the tree changes the current item; the flag makes showProperties
    // return early until the final select refills the pages once.
    m_loading = true;
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("报表：") + m_template.title});
    root->setData(0, BandRole, -1);
    root->setData(0, ItemRole, -1);
    for (int b = 0; b < m_template.bands.size(); ++b) {
        const ReportBand &rb = m_template.bands.at(b);
        auto *bandNode = new QTreeWidgetItem(root, {bandLabel(rb)});
        bandNode->setData(0, BandRole, b);
        bandNode->setData(0, ItemRole, -1);
        for (int i = 0; i < rb.items.size(); ++i) {
            auto *itemNode = new QTreeWidgetItem(bandNode, {itemLabel(rb.items.at(i))});
            itemNode->setData(0, BandRole, b);
            itemNode->setData(0, ItemRole, i);
        }
    }
    m_tree->expandAll();
    m_loading = false;
    // The saved indices may no longer exist, e.g. after a deletion; select falls back to the band
    // node or the root when they are out of range.
    select(band, item);
}

// Picks the root, the band child or the item child depending on which indices are in range, e.g.
// (2, -1) selects the third band and (5, 0) with only three bands selects the root.
void ReportDesigner::select(int band, int item)
{
    QTreeWidgetItem *node = m_tree->topLevelItem(0);
    // Band node positions under the root equal template band indices because rebuildTree adds them
    // in template order.
    if (node && band >= 0 && band < node->childCount()) {
        node = node->child(band);
        if (item >= 0 && item < node->childCount())
            node = node->child(item);
    }
    m_tree->setCurrentItem(node);
    showProperties();
}

// Returns -1 both for the root and when nothing is current.
int ReportDesigner::selectedBand() const
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    return node ? node->data(0, BandRole).toInt() : -1;
}

int ReportDesigner::selectedItem() const
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    return node ? node->data(0, ItemRole).toInt() : -1;
}

// Resolves the selection to a pointer into m_template.bands, or null for the root or a stale
// index; the pointer stays valid only until bands are added or removed.
ReportBand *ReportDesigner::currentBand()
{
    const int b = selectedBand();
    return b >= 0 && b < m_template.bands.size() ? &m_template.bands[b] : nullptr;
}

// Null unless both the band and the item index are in range, so a non-null result always has a
// non-null currentBand.
ReportItem *ReportDesigner::currentItem()
{
    ReportBand *band = currentBand();
    const int i = selectedItem();
    return band && i >= 0 && i < band->items.size() ? &band->items[i] : nullptr;
}

// Copies the selected part's values into its page; the item page wins over the band page, and the
// report page is used when neither is selected.
void ReportDesigner::showProperties()
{
    // Prevents re-entry while rebuildTree is running, and setting the flag below makes the edit
    // handlers ignore the signals that the setValue and setChecked calls emit.
    if (m_loading)
        return;
    m_loading = true;
    const ReportBand *band = currentBand();
    const ReportItem *item = currentItem();
    if (item) {
        m_pages->setCurrentIndex(2);
        m_itemType->setText(itemTypeTitle(item->type));
        m_itemX->setValue(item->rect.x());
        m_itemY->setValue(item->rect.y());
        m_itemW->setValue(item->rect.width());
        m_itemH->setValue(item->rect.height());
        m_itemSlot->setChecked(item->slot);
        // Band is non-null here because currentItem only returns an item inside a current band;
        // slot placement is offered only in form bands.
        m_itemSlot->setEnabled(band->type == BandType::Form);
        m_itemLineWidth->setValue(item->lineWidth);
        m_textGroup->setVisible(item->type == ItemType::Text);
        m_pictureGroup->setVisible(item->type == ItemType::Picture);
        m_itemText->setText(item->text);
        m_itemFormat->setText(item->format);
        m_itemFont->setCurrentFont(qtFont(item->font));
        m_itemFontSize->setValue(item->font.size);
        m_itemBold->setChecked(item->font.bold);
        m_itemItalic->setChecked(item->font.italic);
        m_itemUnderline->setChecked(item->font.underline);
        // Masks the stored alignment to one axis before looking it up; if the masked value matches
        // no entry, findData returns -1 and the combo box shows no selection.
        m_itemAlign->setCurrentIndex(m_itemAlign->findData(
            int(item->align & (Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignRight))));
        m_itemVAlign->setCurrentIndex(m_itemVAlign->findData(
            int(item->align & (Qt::AlignTop | Qt::AlignVCenter | Qt::AlignBottom))));
        m_itemWrap->setChecked(item->wrap);
        m_itemGrow->setChecked(item->grow);
        m_borderLeft->setChecked(item->borders & BorderLeft);
        m_borderTop->setChecked(item->borders & BorderTop);
        m_borderRight->setChecked(item->borders & BorderRight);
        m_borderBottom->setChecked(item->borders & BorderBottom);
        m_itemKeepAspect->setChecked(item->keepAspect);
    } else if (band) {
        m_pages->setCurrentIndex(1);
        m_bandType->setText(bandTypeTitle(band->type));
        m_bandHeight->setValue(band->height);
        m_bandNewPage->setChecked(band->newPage);
        // Page breaks can be set only on group header and form bands, and the slot settings only
        // on form bands.
        const bool canBreak = band->type == BandType::GroupHeader || band->type == BandType::Form;
        m_bandNewPage->setEnabled(canBreak);
        const bool form = band->type == BandType::Form;
        m_bandSlots->setEnabled(form);
        m_bandSlotTop->setEnabled(form);
        m_bandSlotHeight->setEnabled(form);
        m_bandSlots->setValue(band->slotCount);
        m_bandSlotTop->setValue(band->slotTop);
        m_bandSlotHeight->setValue(band->slotHeight);
    } else {
        m_pages->setCurrentIndex(0);
        m_title->setText(m_template.title);
        // Keeps the last entry whose data matches the template's paper and falls back to the first
        // entry when none matches.
        int paper = 0;
        for (int i = 0; i < m_paper->count(); ++i) {
            if (m_paper->itemData(i).toInt() == int(m_template.page.paper))
                paper = i;
        }
        m_paper->setCurrentIndex(paper);
        m_paperWidth->setValue(m_template.page.customSize.width());
        m_paperHeight->setValue(m_template.page.customSize.height());
        const bool custom = m_template.page.paper == QPageSize::Custom;
        m_paperWidth->setEnabled(custom);
        m_paperHeight->setEnabled(custom);
        m_orientation->setCurrentIndex(m_orientation->findData(int(m_template.page.orientation)));
        m_marginLeft->setValue(m_template.page.margins.left());
        m_marginTop->setValue(m_template.page.margins.top());
        m_marginRight->setValue(m_template.page.margins.right());
        m_marginBottom->setValue(m_template.page.margins.bottom());
        m_reportFont->setCurrentFont(qtFont(m_template.font));
        m_reportFontSize->setValue(m_template.font.size);
        // A dataset name not in the list gives -1 from findData, which qMax turns into the blank
        // entry.
        m_master->setCurrentIndex(qMax(0, m_master->findData(m_template.master)));
        m_detail->setCurrentIndex(qMax(0, m_detail->findData(m_template.detail)));
        m_link->setText(m_template.link);
        m_collate->setChecked(m_template.collate);
    }
    m_loading = false;
}

// Applies one report-level change, then handles what depends on it: item fonts, custom size
// controls, the root label and the loaded data.
void ReportDesigner::editReport(const std::function<void(ReportTemplate &)> &change)
{
    if (m_loading)
        return;
    const QString oldMaster = m_template.master;
    const QString oldDetail = m_template.detail;
    const FontStyle oldFont = m_template.font;
    change(m_template);
    // Items that printed in the default font keep following it.
    if (m_template.font != oldFont) {
        for (ReportBand &band : m_template.bands) {
            for (ReportItem &item : band.items) {
                // Only items whose family and size both equal the old default are moved along,
                // e.g. changing the default from 10 pt to 11 pt updates items at 10 pt in that
                // family but leaves a 14 pt heading alone; their style flags are kept.
                if (item.font.family == oldFont.family && item.font.size == oldFont.size) {
                    item.font.family = m_template.font.family;
                    item.font.size = m_template.font.size;
                }
            }
        }
    }
    // Enablement is updated here as well as in showProperties, because the paper combo change does
    // not refill the page.
    const bool custom = m_template.page.paper == QPageSize::Custom;
    m_paperWidth->setEnabled(custom);
    m_paperHeight->setEnabled(custom);
    if (QTreeWidgetItem *root = m_tree->topLevelItem(0))
        root->setText(0, QStringLiteral("报表：") + m_template.title);
    // Fetches rows again only when a dataset name changed, since the field list and preview data
    // depend on them.
    if (oldMaster != m_template.master || oldDetail != m_template.detail)
        reloadData();
    changed();
}

// Applies the change to the selected band and relabels its tree node in place, which keeps the
// current selection instead of rebuilding the tree.
void ReportDesigner::editBand(const std::function<void(ReportBand &)> &change)
{
    ReportBand *band = currentBand();
    if (m_loading || !band)
        return;
    change(*band);
    // The current node exists here because currentBand found a selected band.
    m_tree->currentItem()->setText(0, bandLabel(*band));
    changed();
}

void ReportDesigner::editItem(const std::function<void(ReportItem &)> &change)
{
    ReportItem *item = currentItem();
    if (m_loading || !item)
        return;
    change(*item);
    m_tree->currentItem()->setText(0, itemLabel(*item));
    changed();
}

// Asks for an image file, checks that it decodes as an image, and stores the file's bytes on the
// selected item.
void ReportDesigner::choosePicture()
{
    ReportItem *item = currentItem();
    if (!item)
        return;
    const QString file = ui::getOpenFileName(this,
                                             QStringLiteral("选择图片"),
                                             QDir::homePath(),
                                             {QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)")});
    if (file.isEmpty())
        return;
    // A file that cannot be opened raises an Error carrying the file name and the system's reason.
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("无法读取文件 %1：%2").arg(displayFileName(file), input.errorString()));
    QByteArray bytes = input.readAll();
    QImage image;
    // The bytes are decoded only to check them; the decoded image is kept for the re-encoding
    // below.
    if (!image.loadFromData(bytes))
        ui::refuse(QStringLiteral("%1 不是可用的图片文件。").arg(displayFileName(file)));
    // BMP files are large; keep pictures as PNG unless they are JPEG photographs.
    const QByteArray format = QImageReader::imageFormat(file);
    // PNG and JPEG bytes are kept exactly as read; any other readable format is written again as
    // PNG into the same byte array, which is cleared first so the new data replaces the old.
    if (format != "png" && format != "jpeg") {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    item->image = bytes;
    changed();
}

// Rebuilds the field combo box from the loaded datasets: a prompt entry at index 0, one
// "[dataset.field]" token per field of the master and detail datasets, then the page and date
// tokens.
void ReportDesigner::fillFieldList()
{
    m_insertField->clear();
    m_insertField->addItem(QStringLiteral("（选择要插入的字段）"));
    // Names that are empty or have no rows in m_data are skipped, so fields appear only after
    // reloadData succeeded for that dataset.
    for (const QString &name : {m_template.master, m_template.detail}) {
        const DatasetRows *rows = m_data.find(name);
        if (name.isEmpty() || !rows)
            continue;
        for (const QString &field : rows->fields)
            m_insertField->addItem(QStringLiteral("[%1.%2]").arg(rows->name, field));
    }
    m_insertField->addItem(QStringLiteral("[PAGE]"));
    m_insertField->addItem(QStringLiteral("[PAGES]"));
    m_insertField->addItem(QStringLiteral("[DATE]"));
}

// Index 0 is the prompt entry and a negative index means nothing was chosen, so neither inserts
// text.
void ReportDesigner::insertField(int index)
{
    if (index <= 0)
        return;
    // Inserting at the cursor emits textChanged, which stores the new text on the item through
    // editItem.
    m_itemText->insert(m_insertField->itemText(index));
    m_insertField->setCurrentIndex(0);
}

// Adds a band of the given type with default sizes, keeping at most one band per type and not
// mixing form bands with list bands.
void ReportDesigner::addBand(BandType type)
{
    if (m_template.band(type))
        ui::refuse(QStringLiteral("报表中已经有“%1”区域。").arg(bandTypeTitle(type)));
    // Group header, detail and group footer make a list layout, which a form band rules out in
    // either direction.
    const bool listBand = type == BandType::GroupHeader || type == BandType::Detail
                          || type == BandType::GroupFooter;
    if ((type == BandType::Form
         && (m_template.band(BandType::GroupHeader) || m_template.band(BandType::Detail)
             || m_template.band(BandType::GroupFooter)))
        || (listBand && m_template.isForm()))
        ui::refuse(QStringLiteral("表单区域不能与分组头、明细、分组尾区域同时使用。"));
    ReportBand band;
    band.type = type;
    switch (type) {
    case BandType::PageHeader:
        band.height = 15;
        break;
    case BandType::GroupHeader:
        band.height = 12;
        break;
    case BandType::Detail:
        band.height = 6;
        break;
    case BandType::GroupFooter:
    case BandType::PageFooter:
        band.height = 8;
        break;
    case BandType::Form:
        band.height = 90;
        band.slotCount = 3;
        band.slotTop = 30;
        band.slotHeight = 8;
        break;
    }
    m_template.bands.append(band);
    m_template.sortBands();
    // After sortBands the new band's position is unknown, so it is found again by type, which is
    // unique among the bands.
    int index = 0;
    for (int i = 0; i < m_template.bands.size(); ++i) {
        if (m_template.bands.at(i).type == type)
            index = i;
    }
    // The tree is rebuilt first so that the band node exists for the following select.
    rebuildTree();
    select(index);
    changed();
}

// Adds an item of the given type to the band under the current node, which may be the band itself
// or one of its items.
void ReportDesigner::addItem(ItemType type)
{
    // Item nodes carry their band index too, so b is -1 only when the root or nothing is selected.
    const int b = selectedBand();
    if (b < 0)
        ui::refuse(m_template.bands.isEmpty() ? QStringLiteral("请先添加区域。")
                                              : QStringLiteral("请先在左边选中要放项目的区域。"));
    ReportItem item;
    item.type = type;
    // New items start in the report's default font, so editReport later moves them along with it.
    item.font = m_template.font;
    switch (type) {
    case ItemType::Text:
        item.rect = QRectF(0, 0, 30, 6);
        item.text = QStringLiteral("文本");
        break;
    case ItemType::Line:
        item.rect = QRectF(0, 0, 50, 0);
        break;
    case ItemType::Rect:
        item.rect = QRectF(0, 0, 50, 10);
        break;
    case ItemType::Picture:
        item.rect = QRectF(0, 0, 30, 20);
        break;
    }
    // A new item takes over the slot placement of the currently selected item, so items added
    // while a slot item is selected land in the slots too.
    if (const ReportItem *current = currentItem())
        item.slot = current->slot;
    m_template.bands[b].items.append(item);
    const int index = int(m_template.bands.at(b).items.size()) - 1;
    rebuildTree();
    select(b, index);
    changed();
    // Runs after select so that choosePicture finds the new item as the current one.
    if (type == ItemType::Picture)
        choosePicture();
}

// Deletes the selected item, or the selected band with all its items; the root cannot be deleted.
void ReportDesigner::deleteSelected()
{
    const int b = selectedBand();
    const int i = selectedItem();
    if (b < 0)
        return;
    if (i >= 0) {
        m_template.bands[b].items.removeAt(i);
        rebuildTree();
        const int remaining = int(m_template.bands.at(b).items.size());
        // Keeps the selection at the same position, e.g. deleting item 2 of 3 leaves 2 items and
        // selects min(2, 1) = 1; with no items left the band itself is selected.
        select(b, remaining > 0 ? qMin(i, remaining - 1) : -1);
    } else {
        const ReportBand &band = m_template.bands.at(b);
        // An empty band is removed without asking; otherwise the question names the band and its
        // item count and defaults to No.
        if (!band.items.isEmpty()
            && !ui::askYesNoDefaultNo(QStringLiteral("确定删除“%1”区域和其中的 %2 个项目吗？")
                                          .arg(bandTypeTitle(band.type))
                                          .arg(band.items.size())))
            return;
        m_template.bands.removeAt(b);
        rebuildTree();
        select(-1);
    }
    changed();
}

// Every edit funnels here: the title gains its modified marker and the debounce timer restarts,
// postponing the preview until edits pause.
void ReportDesigner::changed()
{
    m_modified = true;
    updateTitle();
    m_previewTimer->start();
}

void ReportDesigner::updateTitle()
{
    setWindowTitle(
        QStringLiteral("报表设计 - %1%2")
            .arg(displayFileName(m_path), m_modified ? QStringLiteral(" *") : QString()));
}

// Validates the template under its display file name before writing it, and clears the modified
// flag only after both calls have returned.
void ReportDesigner::save()
{
    const QString name = displayFileName(m_path);
    m_template.validate(name);
    m_template.save(m_path);
    m_modified = false;
    updateTitle();
}

// Replaces the loaded rows and the data error, then refreshes everything that depends on them.
void ReportDesigner::reloadData()
{
    m_data = ReportData();
    m_dataProblem.clear();
    try {
        if (!m_connection)
            throw Error(QStringLiteral("报表没有数据库连接。"));
        m_data = readReportData(*m_connection, {m_template.master, m_template.detail});
    } catch (const Error &e) {
        // The designer still opens: the template can be edited without its rows.
        m_dataProblem = e.message();
    }
    // Runs whether or not loading succeeded, so the field list drops datasets that are no longer
    // available and the preview shows the data error.
    fillFieldList();
    refreshPreview();
}

// Lays out the current template against the loaded data and redraws the preview; it also cancels
// any pending timer so a direct call is not followed by a second one.
void ReportDesigner::refreshPreview()
{
    m_previewTimer->stop();
    m_layoutProblem.clear();
    m_previewReport.reset();
    // Layout is skipped while data loading has failed, so at most one of the two problem texts is
    // set.
    if (m_dataProblem.isEmpty()) {
        try {
            // Validation and layout work on a copy, so later edits to m_template do not affect the
            // report being previewed.
            auto source = std::make_shared<ReportTemplate>(m_template);
            source->validate(displayFileName(m_path));
            m_previewReport = layoutReport(source, m_data, source->page, displayFileName(m_path));
        } catch (const Error &e) {
            m_layoutProblem = e.message();
        }
    }
    m_status->setText(previewProblem());
    // The page layout is applied even when layout failed, so the empty preview still has the
    // configured paper size and orientation.
    m_previewPrinter.setPageLayout(m_template.page.pageLayout());
    m_previewPrinter.setFullPage(true);
    m_preview->updatePreview();
}

// Null when the last refresh failed or was skipped; the pointer refers to the report held by
// m_previewReport and is replaced by the next refresh.
const PreparedReport *ReportDesigner::previewReport() const
{
    return m_previewReport ? &*m_previewReport : nullptr;
}

// The data error takes precedence, and an empty result means the preview is up to date.
QString ReportDesigner::previewProblem() const
{
    return m_dataProblem.isEmpty() ? m_layoutProblem : m_dataProblem;
}

// Closing with unsaved edits asks whether to save: Cancel keeps the dialog open, No discards the
// edits, and Yes saves first.
void ReportDesigner::reject()
{
    if (m_modified) {
        const int answer = ui::messageBox(QStringLiteral("报表模板已修改，要保存吗？"),
                                          QStringLiteral("询问"),
                                          ui::Icon::Question,
                                          ui::Buttons::YesNoCancel);
        if (answer == ui::mrCancel)
            return;
        // If saving fails, the dialog stays open so the edits are not lost.
        if (answer == ui::mrYes && !ui::guarded([this] { save(); }))
            return;
    }
    QDialog::reject();
}

} // namespace report
