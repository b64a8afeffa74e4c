#include <QImageIOPlugin>

#include "tests/app/probe_plugin/probe.h"

// Claims "png" so that Qt loads it for the program's first PNG image, then
// reads nothing: Qt's own reader reads the image.
class ProbeImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "image.json")

public:
    ProbeImagePlugin() { ProbeLoaded("image"); }
    Capabilities capabilities(QIODevice* /*device*/, const QByteArray& /*format*/) const override { return {}; }
    QImageIOHandler* create(QIODevice* /*device*/, const QByteArray& /*format*/) const override { return nullptr; }
};

#include "image_probe.moc"
