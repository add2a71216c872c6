#pragma once

#include "platform/report/reportlayout.h"

#include <QDialog>
#include <QPrinter>
#include <functional>
#include <optional>

class Connection;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace report {

// The report designer: a modal editor of one template file. The tree on the left lists the
// report, its bands and their items; the panel below edits the selected one (position, size,
// text or field, format, font, alignment, borders; paper and datasets for the report); the
// preview on the right shows the template over the current contents of the print tables and
// follows every change. Saving writes the file atomically.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    // Opens the template at `path`; a missing file starts a new empty template bound to that
    // path. Throws Error when the file exists but cannot be used.
    ReportDesigner(const QString &path, Connection *localDatabase, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    const ReportTemplate &reportTemplate() const { return m_template; }
    bool isModified() const { return m_modified; }

    // Selects the report (band -1), a band (item -1) or one of its items.
    void select(int band, int item = -1);
    int selectedBand() const;
    int selectedItem() const;

    void addBand(BandType type);
    void addItem(ItemType type); // into the selected band
    void deleteSelected();
    // Checks the template and writes it to its file. Throws Error.
    void save();
    // Reads the print tables again and refreshes the preview.
    void reloadData();
    // Lays the template out again over the rows read; a problem is shown under the preview.
    void refreshPreview();
    const PreparedReport *previewReport() const;
    QString previewProblem() const;

    // Closing asks whether to save changes first (Yes saves, No drops them, Cancel stays).
    void reject() override;

private:
    void buildUi();
    QWidget *buildReportPage();
    QWidget *buildBandPage();
    QWidget *buildItemPage();
    QDoubleSpinBox *lengthBox(const QString &name, double minimum = 0);

    void rebuildTree();
    QString itemLabel(const ReportItem &item) const;
    QString bandLabel(const ReportBand &band) const;
    void showProperties();
    // Changes one property of the report, the selected band or the selected item.
    void editReport(const std::function<void(ReportTemplate &)> &change);
    void editBand(const std::function<void(ReportBand &)> &change);
    void editItem(const std::function<void(ReportItem &)> &change);
    void choosePicture();
    void insertField(int index);
    void fillFieldList();
    void changed();
    void updateTitle();
    ReportBand *currentBand();
    ReportItem *currentItem();

    QString m_path;
    Connection *m_connection;
    ReportTemplate m_template;
    ReportData m_data;
    bool m_modified = false;
    bool m_loading = false;
    std::optional<PreparedReport> m_previewReport;
    QString m_dataProblem;   // the print tables could not be read
    QString m_layoutProblem; // the template cannot be laid out as it stands

    QTreeWidget *m_tree = nullptr;
    QStackedWidget *m_pages = nullptr;
    QPrinter m_previewPrinter;
    QPrintPreviewWidget *m_preview = nullptr;
    QLabel *m_status = nullptr;
    QTimer *m_previewTimer = nullptr;

    // Report page.
    QLineEdit *m_title = nullptr;
    QComboBox *m_paper = nullptr;
    QDoubleSpinBox *m_paperWidth = nullptr;
    QDoubleSpinBox *m_paperHeight = nullptr;
    QComboBox *m_orientation = nullptr;
    QDoubleSpinBox *m_marginLeft = nullptr;
    QDoubleSpinBox *m_marginTop = nullptr;
    QDoubleSpinBox *m_marginRight = nullptr;
    QDoubleSpinBox *m_marginBottom = nullptr;
    QFontComboBox *m_reportFont = nullptr;
    QDoubleSpinBox *m_reportFontSize = nullptr;
    QComboBox *m_master = nullptr;
    QComboBox *m_detail = nullptr;
    QLineEdit *m_link = nullptr;
    QCheckBox *m_collate = nullptr;

    // Band page.
    QLabel *m_bandType = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QCheckBox *m_bandNewPage = nullptr;
    QSpinBox *m_bandSlots = nullptr;
    QDoubleSpinBox *m_bandSlotTop = nullptr;
    QDoubleSpinBox *m_bandSlotHeight = nullptr;

    // Item page.
    QLabel *m_itemType = nullptr;
    QDoubleSpinBox *m_itemX = nullptr;
    QDoubleSpinBox *m_itemY = nullptr;
    QDoubleSpinBox *m_itemW = nullptr;
    QDoubleSpinBox *m_itemH = nullptr;
    QCheckBox *m_itemSlot = nullptr;
    QLineEdit *m_itemText = nullptr;
    QComboBox *m_insertField = nullptr;
    QLineEdit *m_itemFormat = nullptr;
    QFontComboBox *m_itemFont = nullptr;
    QDoubleSpinBox *m_itemFontSize = nullptr;
    QCheckBox *m_itemBold = nullptr;
    QCheckBox *m_itemItalic = nullptr;
    QCheckBox *m_itemUnderline = nullptr;
    QComboBox *m_itemAlign = nullptr;
    QComboBox *m_itemVAlign = nullptr;
    QCheckBox *m_itemWrap = nullptr;
    QCheckBox *m_itemGrow = nullptr;
    QCheckBox *m_borderLeft = nullptr;
    QCheckBox *m_borderTop = nullptr;
    QCheckBox *m_borderRight = nullptr;
    QCheckBox *m_borderBottom = nullptr;
    QDoubleSpinBox *m_itemLineWidth = nullptr;
    QCheckBox *m_itemKeepAspect = nullptr;
    QWidget *m_textGroup = nullptr;
    QWidget *m_pictureGroup = nullptr;
};

} // namespace report
