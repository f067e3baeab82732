#pragma once

#include "locations/CloudFolders.h"
#include "ui/main/lifecycle/MainCreateHooks.h"

#include <QRect>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QWidget;
class TThemeImageList;

// Where one row of the clouds page goes, at screen scale `scale`: every
// size is the design size times the scale, truncated.
struct TCloudRowPlace {
    QRect Icon;
    QRect NameEdit;
    QRect FolderEdit;
};
TCloudRowPlace CloudRowPlace(int32_t row, double scale, int32_t iconWidth, int32_t iconHeight, int32_t editHeight);
// The invisible shape under the last row, which gives the page its height.
QRect CloudSpacerPlace(double scale, int32_t editHeight);

// The clouds page's rows and the cloud nodes they give. The rows' controls
// live on `parent` (the page's scroll box) and are freed by ClearCloudRows,
// before this object goes.
class TDiskCloud : public TMainOwned {
public:
    TDiskCloud(QWidget* parent, const TThemeImageList& icons, double scale, QString programKey);
    ~TDiskCloud() override;

    // Builds the 13 rows once, each from its key, or from its defaults when
    // it has none, and puts the column heads "lCloudName" and "lCloudPath"
    // that `parent` holds over the first row's name and folder.
    void CreateCloudRows();
    // Writes every row; throws the first registry failure afterwards.
    void SaveCloudRows();
    void ClearCloudRows();

    std::vector<TCloudRowText> RowTexts() const;

    struct Row {
        QLabel* Icon = nullptr;
        QLineEdit* NameEdit = nullptr;
        QLineEdit* FolderEdit = nullptr;
    };
    const std::vector<Row>& Rows() const { return m_rows; }
    QWidget* Spacer() const { return m_spacer; }

private:
    QWidget* m_parent;
    const TThemeImageList& m_icons;
    double m_scale;
    QString m_programKey;
    std::vector<Row> m_rows;
    QWidget* m_spacer = nullptr;
};

// The window's clouds: the rows on "sbClouds", or nothing when the page
// lacks it.
std::unique_ptr<TMainOwned> MakeMainClouds(class TfMain& form);
