/*
 * Gives a source one converter and keeps it there, so a later call returns at once and its
 * fieldMode is not looked at.
 */
#include "sources/SourceConverter.h"

#include "model/AppConfig.h"
#include "platform/imageconverter/ImageConverter.h"
#include "sources/MixSource.h"

bool EnsureSourceConverter(MixSource& source, int fieldMode) {
    if (source.m_Converter) return true;
    const CMainConfig& config = g_AppConfig.m_MainConfig;
    int width = source.m_ProjectWidth > 0 ? int(source.m_ProjectWidth) : 720;
    int height = source.m_ProjectHeight > 0 ? int(source.m_ProjectHeight) : 576;
    // The first argument is -2 only when both the setting and IsConverterGpuEnabled say yes.
    source.m_Converter = GetConvInstance(config.iUseGpuAcc && IsConverterGpuEnabled() ? -2 : -1,
                                         config.iUseMultiThreadMixer ? 4 : 1, nullptr, width, height,
                                         source.m_ConverterOption, fieldMode);
    return source.m_Converter != nullptr;
}
