// The destinations the streaming dialog offers, in their fixed order: the custom servers first,
// then the services by name. Ingest hosts and home pages are settings of each service
// ("tq.service.<name>": "home", "ingest"), defaulting to the services' public addresses.

#include "app/outputs/StreamingSetup.h"
#include "app/outputs/providers/Custom.h"
#include "app/outputs/providers/Hitbox.h"
#include "app/outputs/providers/ServiceSettings.h"
#include "app/outputs/providers/SimpleProvider.h"
#include "app/outputs/providers/YouTube.h"

#include <algorithm>

namespace {

struct Fixed {
    const char* name;
    const char* domain;
    const char* scheme;
    int port;
    const char* path;
    QStringList labels; // empty: a single stream URL
};

QString slug(const QString& label)
{
    QString s;
    for (const QChar c : label.toLower()) {
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            s += c;
        else if (!s.endsWith(QLatin1Char('-')))
            s += QLatin1Char('-');
    }
    while (s.endsWith(QLatin1Char('-')))
        s.chop(1);
    return s;
}

QString ingestUrl(const Fixed& f, const QString& host, const QString& query = QString())
{
    QUrl url;
    url.setScheme(QLatin1String(f.scheme));
    url.setHost(host);
    if (f.port > 0)
        url.setPort(f.port);
    url.setPath(QLatin1String(f.path));
    if (!query.isEmpty())
        url.setQuery(query);
    return url.toString();
}

QString ingestDomain(const Fixed& f)
{
    return ServiceSettings::address(QLatin1String(f.name), QStringLiteral("ingest"), QStringLiteral("ingest.") + QLatin1String(f.domain));
}

QString homePage(const Fixed& f)
{
    return ServiceSettings::address(QLatin1String(f.name), QStringLiteral("home"), QStringLiteral("https://www.") + QLatin1String(f.domain));
}

QList<Fixed> singles()
{
    return {
        {"Facebook", "facebook.com", "rtmps", 443, "/rtmp", {}},
        {"Livestream", "livestream.com", "rtmp", -1, "/rtmpin", {}},
        {"Vimeo", "vimeo.com", "rtmp", -1, "/live", {}},
    };
}

QList<Fixed> lists()
{
    return {
        {"YouTube", "youtube.com", "rtmp", -1, "/live2", {"Main Server", "Backup Server"}},
        {"Twitch", "twitch.tv", "rtmp", -1, "/app",
         {"Asia: Hong Kong", "Asia: Seoul, South Korea", "Asia: Singapore", "Asia: Taipei, Taiwan", "Asia: Tokyo, Japan",
          "Australia: Sydney", "EU: Amsterdam, NL", "EU: Berlin, DE", "Europe: Copenhagen, DK", "EU: Frankfurt, DE",
          "EU: Helsinki, FI", "EU: Lisbon, Portugal", "EU: London, UK", "EU: Madrid, Spain", "EU: Marseille, FR",
          "EU: Milan, Italy", "EU: Paris, FR", "EU: Prague, CZ", "EU: Stockholm, SE", "EU: Vienna, Austria",
          "EU: Warsaw, Poland", "NA: Mexico City", "NA: Quebec, Canada", "NA: Toronto, Canada",
          "South America: Argentina", "South America: Chile", "South America: Lima, Peru",
          "South America: Medellin, Colombia", "South America: Rio de Janeiro, Brazil",
          "South America: Sao Paulo, Brazil", "US Central: Dallas, TX", "US Central: Denver, CO",
          "US Central: Houston, TX", "US Central: Salt Lake City, UT", "US East: Ashburn, VA", "US East: Atlanta, GA",
          "US East: Chicago", "US East: Miami, FL", "US East: New York, NY", "US West: Los Angeles, CA",
          "US West: Phoenix, AZ", "US West: Portland, Oregon", "US West: San Francisco, CA", "US West: San Jose, CA",
          "US West: Seattle, WA"}},
        {"Twitter", "twitter.com", "rtmp", 80, "/x",
         {"US West: California", "US West: Oregon", "US East: Virginia", "South America: Brazil", "EU West: Ireland",
          "EU Central: Germany", "Asia/Pacific: Australia", "Asia/Pacific: Japan", "Asia/Pacific: Singapore"}},
        {"Mixer", "mixer.com", "rtmp", 1935, "/beam",
         {"US: Dallas, TX", "US: San Jose, CA", "US: Seattle, WA", "US: Washington DC", "Canada: Toronto", "EU: London",
          "EU: Amsterdam", "EU: Milan", "EU: Paris", "EU: Frankfurt", "EU: Oslo", "Brazil: Sao Paulo",
          "Australia: Melbourne", "Australia: Sydney", "Mexico: Mexico City", "Asia: Hong Kong", "Asia: Tokyo",
          "South Korea: Seoul", "India: Chennai"}},
        {"Restream", "restream.io", "rtmp", -1, "/live",
         {"Autodetect", "EU-West (London, GB)", "EU-West (Amsterdam, NL)", "EU-West (Luxembourg)",
          "EU-West (Paris, FR)", "EU-Central (Frankfurt, DE)", "EU-East (Falkenstein, DE)", "EU-South (Madrid, Spain)",
          "Russia (Moscow)", "US-West (Seattle, WA)", "US-West (San Jose, CA)", "US-Central (Dallas, TX)",
          "US-East (Washington, DC)", "US-East (Miami, FL)", "NA-East (Toronto, Canada)", "SA (Saint Paul, Brazil)",
          "Asia (Singapore)", "Asia (Seoul, South Korea)", "Asia (Tokyo, Japan)", "India (Bangalore)",
          "Australia (Sydney)"}},
    };
}

} // namespace

bool StreamingSetup::caseCompare(Provider* a, Provider* b)
{
    return QString::compare(a->name(), b->name(), Qt::CaseSensitive) < 0;
}

void StreamingSetup::initializeProvider()
{
    m_providers.append(new Hitbox(this));
    m_providers.append(new YouTube(this));
    const ViewFlags single = ViewStreamKey | ViewSignUp;
    for (const Fixed& f : singles())
        m_providers.append(new SimpleProvider(this, single, QLatin1String(f.name), homePage(f),
                                              ingestUrl(f, ingestDomain(f)), {}));
    const ViewFlags listed = ViewServer | ViewStreamKey | ViewSignUp | ViewServerSelect | ViewServerBandwidth;
    QList<Server> servers;
    for (const Fixed& f : lists()) {
        const QString domain = ingestDomain(f);
        for (int i = 0; i < f.labels.size(); ++i) {
            const QString& label = f.labels[i];
            QString host;
            QString query;
            if (QLatin1String(f.name) == QLatin1String("YouTube")) {
                host = (i == 0 ? QStringLiteral("a.") : QStringLiteral("b.")) + domain;
                if (i == 1)
                    query = QStringLiteral("backup=1");
            } else if (QLatin1String(f.name) == QLatin1String("Restream") && i == 0) {
                host = domain;
            } else {
                host = slug(label) + QLatin1Char('.') + domain;
            }
            servers.append({label, ingestUrl(f, host, query)});
        }
        m_providers.append(new SimpleProvider(this, listed, QLatin1String(f.name), homePage(f), QString(), servers));
        servers.clear();
    }
    std::sort(m_providers.begin(), m_providers.end(), caseCompare);
    m_providers.prepend(new Custom(this));
}
