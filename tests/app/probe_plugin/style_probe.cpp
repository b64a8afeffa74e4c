#include <QStyleFactory>
#include <QStylePlugin>

#include "tests/app/probe_plugin/probe.h"

// The style "rigsetprobe", named by -style or QT_STYLE_OVERRIDE: Qt's Fusion.
class ProbeStylePlugin : public QStylePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "style.json")

public:
    ProbeStylePlugin() { ProbeLoaded("style"); }
    QStyle* create(const QString& /*key*/) override { return QStyleFactory::create(QStringLiteral("Fusion")); }
};

#include "style_probe.moc"
