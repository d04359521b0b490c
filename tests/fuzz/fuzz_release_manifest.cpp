// The release manifest and its signature file, as any bytes an update host
// (or whoever answers in its place) can send: either a manifest that reads
// back as exactly these bytes, within its caps, or nothing at all; and the
// verdicts, with and without a trusted key, hold what they promise.
//
// The first byte chooses how the rest is taken:
//   0  manifest and signature file read on their own; then the first and
//      second half as manifest and signature with no trusted key: never
//      trusted, whatever the bytes;
//   1  the second byte chooses a latest manifest seen, the rest is a
//      manifest that the fixed test key below signs here: the verdict
//      follows from the manifest's times alone, and an offer is installable
//      only as the trusted manifest lists it and when it is newer;
//   2  the first line is a signature file, the rest a manifest, checked
//      against the test key: whatever is not refused as unsigned carries
//      the key's own signature of exactly those bytes (Ed25519 signatures
//      are deterministic).
// The seeds carry manifests of each kind, one with the test key's
// signature.

#include "internet/update/release_crypto.h"
#include "internet/update/release_manifest.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>

using namespace qpt::internet::release;

namespace {

// A key for this harness only (it signs nothing anywhere else).
const QByteArray kTestKey = "-----BEGIN PRIVATE KEY-----\n"
                            "MC4CAQAwBQYDK2VwBCIEIPH0LfgSkmOxiZkNfClKr4vRC2uMCOk6rSDi+QWdWHTz\n"
                            "-----END PRIVATE KEY-----\n";

const QByteArray& testPublicKey()
{
    static const QByteArray key = publicKeyOf(kTestKey).value_or(QByteArray());
    return key;
}

// The time of every check: within the seeds' validity.
const QDateTime kNow = *parseManifestTime(QStringLiteral("2026-12-15T00:00:00Z"));

void checkReader(const QByteArray& bytes)
{
    if (const auto manifest = parseManifest(bytes)) {
        QPT_FUZZ_CHECK(bytes.size() <= kMaxManifestBytes);
        QPT_FUZZ_CHECK(!manifest->images.isEmpty() && manifest->images.size() <= kMaxImages);
        QPT_FUZZ_CHECK(manifest->issued.isValid() && manifest->issued < manifest->validUntil);
        for (const ReleaseImage& image : manifest->images) {
            QPT_FUZZ_CHECK(isReleaseVersion(image.version));
            QPT_FUZZ_CHECK(image.size >= 1 && image.size <= kMaxImageBytes);
            QPT_FUZZ_CHECK(image.sha256.size() == 32);
            QPT_FUZZ_CHECK(!image.file.isEmpty() && !image.file.contains(QLatin1Char('/')) && !image.file.startsWith(QLatin1Char('.')));
            QPT_FUZZ_CHECK(manifest->find(image.file) == &image);
        }
        // One text per manifest: what is read is what was written.
        QPT_FUZZ_CHECK(writeManifest(*manifest) == bytes);
    }
    if (const auto signature = parseSignatureFile(bytes)) {
        QPT_FUZZ_CHECK(signature->size() == 64);
        QPT_FUZZ_CHECK(writeSignatureFile(*signature) == bytes || writeSignatureFile(*signature).chopped(1) == bytes);
    }
}

// What a trusted manifest backs: only what it lists, at its version, and
// only over an older installed version (never recorded counting as the
// first release).
void checkOffers(const ReleaseCheck& check)
{
    const bool trusted = check.status == ReleaseStatus::Trusted;
    for (const ReleaseImage& image : check.manifest.images) {
        const OfferCheck offer = checkOffer(check, image.file, image.version, QStringLiteral("v"));
        const bool newer = compareVersions(*versionNumbers(image.version), *versionNumbers(QLatin1String(kFirstRelease))) > 0;
        QPT_FUZZ_CHECK((offer.backing == Backing::Installable) == (trusted && newer));
        if (offer.backing == Backing::Installable)
            QPT_FUZZ_CHECK(offer.image.sha256 == image.sha256 && offer.image.size == image.size);
        QPT_FUZZ_CHECK(checkOffer(check, image.file, image.version, image.version).backing
                       == (trusted ? Backing::NotNewer : Backing::ReleaseRefused));
        QPT_FUZZ_CHECK(checkOffer(check, image.file, image.version + QStringLiteral(".1"), QStringLiteral("v")).backing
                       == (trusted ? Backing::NotListed : Backing::ReleaseRefused));
    }
}

// Mode 1: signed here; the verdict is the manifest's times against now and
// the latest seen.
void checkSignedHere(const QByteArray& bytes)
{
    const std::optional<QDateTime> seen =
        bytes.isEmpty() || bytes.at(0) == 0
            ? std::nullopt
            : std::optional<QDateTime>(kNow.addSecs(qint64(qint8(bytes.at(0))) * 24 * 3600 / 4));
    const QByteArray manifest = bytes.mid(1);
    const auto signature = sign(kTestKey, manifest);
    QPT_FUZZ_CHECK(signature.has_value());
    const ReleaseCheck check = checkRelease(manifest, writeSignatureFile(*signature), {testPublicKey()}, kNow, seen);
    const auto read = parseManifest(manifest);
    if (manifest.size() > kMaxManifestBytes) {
        QPT_FUZZ_CHECK(check.status == ReleaseStatus::NotSigned);
        return;
    }
    QPT_FUZZ_CHECK(check.status != ReleaseStatus::NotSigned);
    QPT_FUZZ_CHECK((check.status == ReleaseStatus::Unreadable) == !read.has_value());
    if (read) {
        const QDateTime effectiveNow = seen && *seen > kNow ? *seen : kNow;
        const QDateTime expires = qMin(read->validUntil, read->issued.addDays(kMaxValidDays));
        const bool clockBehind = read->issued > kNow.addSecs(kClockSlackSecs);
        const bool expired = effectiveNow > expires;
        const bool replayed = seen && read->issued < *seen;
        QPT_FUZZ_CHECK((check.status == ReleaseStatus::Trusted) == (!clockBehind && !expired && !replayed));
        QPT_FUZZ_CHECK((check.status == ReleaseStatus::ClockBehind) == clockBehind);
    }
    checkOffers(check);
}

// Mode 2: a signature the input carries.
void checkCarriedSignature(const QByteArray& bytes)
{
    const qsizetype lineEnd = bytes.indexOf('\n');
    const QByteArray signatureFile = lineEnd < 0 ? bytes : bytes.left(lineEnd + 1);
    const QByteArray manifest = lineEnd < 0 ? QByteArray() : bytes.mid(lineEnd + 1);
    const ReleaseCheck check = checkRelease(manifest, signatureFile, {testPublicKey()}, kNow, std::nullopt);
    if (check.status != ReleaseStatus::NotSigned)
        QPT_FUZZ_CHECK(parseSignatureFile(signatureFile) == sign(kTestKey, manifest));
    checkOffers(check);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QPT_FUZZ_CHECK(!testPublicKey().isEmpty());
    if (size == 0)
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0: {
        checkReader(bytes);
        // Without a trusted key nothing is ever trusted, whatever the bytes.
        const qsizetype half = bytes.size() / 2;
        const ReleaseCheck check = checkRelease(bytes.left(half), bytes.mid(half), {}, kNow, std::nullopt);
        QPT_FUZZ_CHECK(check.status == ReleaseStatus::NotSigned);
        checkOffers(check);
        break;
    }
    case 1: checkSignedHere(bytes); break;
    case 2: checkCarriedSignature(bytes); break;
    }
    return 0;
}
